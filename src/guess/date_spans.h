#pragma once
// Dates and times found in the data. The column counts name the spans that
// may hold one (digits where the pattern has digits, one separator where it
// has one, the same lines blank in every column); every line is then read
// as the date and time cells read it, and a span whose every filled line is
// a real date or time (or, for a date, all zeros) is one. Patterns, in the
// order of preference where two fit the same values:
//
//   dates  yy/m/d  m/d/yy  d/m/yy  m/d/y  d/m/y  y/m/d  yymd  mdyy  dmyy
//   times  h:m:s am  h:m am  h:m:s  h:m
//
// (the separator is the data's own). A date without separators needs two
// different days or months; one with separators, one real date.

#include "guess/column_counts.h"
#include "layout/layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DateCandidate {
  int start = 0;             // the first column
  int width = 0;             // the pattern's length
  const char* pattern = "";  // one of the patterns above
  bool isTime = false;
  DateLayout date;  // where the digits lie, as the layout reader has it
  TimeLayout time;
  std::uint32_t separators = 0;  // one bit a separator's place in the span (a span is at most 11 wide)
  // What the lines gave:
  std::int64_t values = 0;   // lines with a real date or time
  std::int64_t empty = 0;    // filled lines that read as no date (all zeros)
  std::int64_t invalid = 0;  // lines that are no date or time
  std::string first;         // the first value read
  bool varied = false;       // a value with another day or month (a date) than the first
  int smallestYear = 100;    // of two-digit years
};

// The spans the counts allow, for every pattern.
std::vector<DateCandidate> FindDateCandidates(const ColumnCounts& counts);

// Reads the candidate's span of one line.
void CheckDateCandidate(DateCandidate& candidate, std::string_view line);

// True when every filled line read as a real date or time (or zeros) and
// the values are varied enough.
bool DateCandidateHolds(const DateCandidate& candidate);

// The descriptor of a candidate: the pattern with the separators of its
// first value ("Dyy-m-d", "Th:m am").
std::string DateDescriptor(const DateCandidate& candidate);

// The candidates that hold, without overlaps: wider spans first, then in
// the order of the patterns. `alternatives` gets, for each one kept, the
// other patterns that held over the same span (m/d/y and d/m/y both fit).
std::vector<DateCandidate> ChooseDates(const std::vector<DateCandidate>& candidates,
                                       std::vector<std::vector<std::string>>& alternatives);
