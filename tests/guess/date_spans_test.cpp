// Dates and times found in the data: the spans the counts allow, read line
// by line as the date and time cells read them.

#include "guess/date_spans.h"

#include "guess/column_counts.h"
#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Found {
  int start = 0;
  std::string descriptor;
  std::vector<std::string> alternatives;
};

// The dates and times chosen in the lines, with the other readings of each.
std::vector<DateCandidate> Chosen(const std::vector<std::string>& lines, std::vector<std::vector<std::string>>& alternatives) {
  ColumnCounts counts;
  for (const std::string& line : lines) CountLine(counts, line);
  FinishCounts(counts);
  std::vector<DateCandidate> candidates = FindDateCandidates(counts);
  for (const std::string& line : lines) {
    for (DateCandidate& c : candidates) CheckDateCandidate(c, line);
  }
  return ChooseDates(candidates, alternatives);
}

std::vector<Found> DatesIn(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> alternatives;
  const std::vector<DateCandidate> chosen = Chosen(lines, alternatives);
  std::vector<Found> found;
  for (std::size_t k = 0; k < chosen.size(); ++k) found.push_back({chosen[k].start, DateDescriptor(chosen[k]), alternatives[k]});
  return found;
}

struct DateCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> descriptors;   // of the dates and times found, widest first
  std::vector<std::string> alternatives;  // of the first
};

// clang-format off
const DateCase kCases[] = {
    {"MonthFirstWhereADayIsOver12", {"12/31/99", "01/05/98", "07/04/76"}, {"Dm/d/y"}, {}},
    {"DayFirstWhereAMonthWouldBeOver12", {"31/12/99", "05/01/98", "04/07/76"}, {"Dd/m/y"}, {}},
    {"BothReadingsFit", {"01/02/99", "03/04/98", "12/11/76"}, {"Dm/d/y"}, {"Dd/m/y"}},
    {"TheDataSeparatorIsKept", {"1971-01-21", "1999-12-31", "2001-02-28"}, {"Dyy-m-d"}, {}},
    {"FourDigitYearsLast", {"31.12.1999", "01.01.2000", "29.02.1996"}, {"Dd.m.yy"}, {}},
    {"EightDigitsThatAreAllDates", {"20010420", "19991231", "20000229"}, {"Dyymd"}, {}},
    {"AllZerosReadAsNoDate", {"12/31/99", "00/00/00", "07/04/76"}, {"Dm/d/y"}, {}},
    // A four-digit year 0000 is no year: the cells make it an error.
    {"ZerosWithAFourDigitYearAreNoDate", {"20010420", "00000000", "19991231"}, {}, {}},
    {"OneImpossibleDayIsNoDate", {"20010420", "20010230", "19991231"}, {}, {}},
    {"OneValueWithoutSeparatorsIsTooLittle", {"20010420", "20010420", "20010420"}, {}, {}},
    {"SixDigitsAreNoDate", {"063087", "123199", "010100"}, {}, {}},
    {"TwelveHourTimes", {"09:05 AM", "11:24 PM", "12:00 am"}, {"Th:m am"}, {}},
    {"TwentyFourHourTimes", {"23:59:59", "00:00:00", "13:30:15"}, {"Th:m:s"}, {}},
    {"HoursAndMinutes", {"23:59", "00:00", "13:30"}, {"Th:m"}, {}},
    {"AnHourOf24IsNoTime", {"23:59", "24:00", "13:30"}, {}, {}},
    // A thirteenth hour is no time on a 12-hour clock, but the hours and
    // minutes before the mark are one on a 24-hour clock.
    {"AThirteenthHourWithAMark", {"09:05 AM", "13:24 PM"}, {"Th:m"}, {}},
    {"OnlyColonsSeparateATime", {"01-00", "02-30", "12-15"}, {}, {}},
    {"TwoFieldsOnALine", {"12/31/99 23:59", "01/05/98 00:00", "07/04/76 13:30"}, {"Dm/d/y", "Th:m"}, {}},
    {"BlankLinesAreNoFault", {"12/31/99", "        ", "07/04/76"}, {"Dm/d/y"}, {}},
};
// clang-format on

TEST(DateSpans, FindTheDatesAndTimesOfEveryCase) {
  for (const DateCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Found> found = DatesIn(c.lines);
    std::vector<std::string> descriptors;
    for (const Found& f : found) descriptors.push_back(f.descriptor);
    EXPECT_EQ(descriptors, c.descriptors);
    if (!found.empty()) {
      EXPECT_EQ(found[0].alternatives, c.alternatives);
    }
  }
}

TEST(DateSpans, RemembersTheSmallestTwoDigitYear) {
  std::vector<std::vector<std::string>> alternatives;
  const std::vector<DateCandidate> chosen = Chosen({"12/31/99", "01/05/08", "07/04/76"}, alternatives);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].smallestYear, 8);
  EXPECT_EQ(chosen[0].values, 3);
}

}  // namespace
