/*
 * Builds a table whose rows pair the whole text of a layout with the output and errorlevel that
 * reading it must end in. Two helpers wrap the expected detail, one for a fault tied to a layout
 * line and one for a fault of the layout as a whole, and a third grows long layouts out of one
 * repeated line. The rows also fix which fault is reported when a layout has several, so a change
 * in the order of the reader's checks shows up here. The expected text is compared whole, line
 * ends and blanks included.
 */
#pragma once
// Faulty layouts with the exact report each gives and its errorlevel; used
// both by the in-process reader tests and by the runs of the real binary.

#include <ostream>
#include <string>
#include <vector>

// The name becomes part of the GoogleTest test name, so it has to be unique in the table as well.
struct LayoutFault {
  std::string name;    // a test name: letters, digits and underscores
  std::string layout;  // the whole layout file
  std::string output;  // what the reader prints with console messages on
  int exitCode;
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure; without it the
// parameter would be dumped as raw bytes.
inline void PrintTo(const LayoutFault& fault, std::ostream* out) {
  *out << fault.name;
}

// What ReportError prints for a fault of one layout line and of the whole file.
inline std::string LineFault(const std::string& detail) {
  return "\nFile layout syntax error\n " + detail + "\n";
}

// Unlike a line fault, this one comes from checks over all fields, so a fault in any line is
// reported ahead of it.
inline std::string FileFault(const std::string& detail) {
  return "\nLayout file syntax error\n " + detail + "\n";
}

// `count` copies of one layout line.
inline std::string Repeat(const std::string& line, long count) {
  std::string text;
  text.reserve(line.size() * static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) text += line;
  return text;
}

inline std::vector<LayoutFault> LayoutFaults() {
  const std::string maxLength = FileFault("Maximum record length of 32000 exceeded");
  const std::string noFields = FileFault("No fields specified to include in target WK1 file");
  // Covers two cases: an order value on some included fields only, and a value used twice, as 1,
  // 1, 2 for three fields.
  const std::string notAll = FileFault("Order field values must be present for all fields or for no fields");
  // One message serves a length of zero, below zero, above 240 or without digits, and also a line
  // that ends before its descriptor.
  const std::string badLength = LineFault("Invalid field length or format descriptor in record 1");
  const std::string decimals =
      LineFault("Number of decimal places specified outside allowed range [0..15] in record 1");
  // The blank in " Y" is not skipped, so it is refused. In "Name,10,L,,3" the doubled comma counts
  // as one, which makes 3 the include value rather than the order.
  const std::string include = LineFault("Include field value not 'Y' or 'N' in record 1");
  // With ",1,L" the line has 249 characters, as many as one read takes. Its line end is left over
  // and read as an empty record 2, hence the missing label reported there.
  const std::string longLabel(245, 'x');
  return {
      {"EmptyFile", "", noFields, 252},
      {"OnlyCommas", ",,,\n", LineFault("Cannot find field label in record 1"), 252},
      {"EmptyLineAfterGoodOne", "a,5,L\n\nb,5,L\n", LineFault("Cannot find field label in record 2"), 252},
      {"DoubledCommaShiftsTokens", "Name,10,L,,3\n", include, 252},
      {"IncludeWithLeadingBlank", "Name,10,L, Y\n", include, 252},
      {"IncludeOtherLetter", "Name,10,L,x\n", include, 252},
      {"OrderZero", "Name,10,L,Y,0\n", LineFault("Invalid order field value 0 in record 1"), 252},
      {"OrderWithoutDigits", "Name,10,L,Y, abc \n", LineFault("Invalid order field value  abc  in record 1"), 252},
      {"SixthToken", "Name,10,L,Y,1,extra part\n", LineFault("Invalid field extra part in record 1"), 252},
      {"SixthTokenBeforeLength", "Name,0,L,Y,1,x\n", LineFault("Invalid field x in record 1"), 252},
      {"IncludeBeforeOrder", "Name,10,L,Q,0\n", include, 252},
      {"LengthZero", "Name,0,L\n", badLength, 252},
      {"LengthAbove240", "Name,241,L\n", badLength, 252},
      {"LengthNegative", "Name,-1,L\n", badLength, 252},
      {"LengthWithout16BitWrap", "Name,65537,L\n", badLength, 252},
      {"LengthHuge", "Name,99999999999999999999999,L\n", badLength, 252},
      {"LengthWithoutDigits", "Name,ten,L\n", badLength, 252},
      {"NoDescriptor", "Name,10\n", badLength, 252},
      {"OnlyLabel", "Name\n", badLength, 252},
      {"UnknownDescriptor", "Name,10,X\n", LineFault("Invalid format descriptor X in record 1"), 252},
      {"LabelWithBlank", "Name,10,L \n", LineFault("Invalid format descriptor L  in record 1"), 252},
      {"LabelWithMore", "Name,10,LABEL\n", LineFault("Invalid format descriptor Label in record 1"), 252},
      {"DecimalsAbove15", "Qty,5,N16\n", decimals, 252},
      {"DecimalsNegative", "Qty,5,N-1\n", decimals, 252},
      {"DecimalsWithout16BitWrap", "Qty,5,N65536\n", decimals, 252},
      {"DateLengthDiffers", "Date,6,Dm/d/y\n",
       LineFault("Field length and date format descriptor length do not match in record 1"), 252},
      {"DatePatternShorterThanField", "Date,10,Dm/d/y\n",
       LineFault("Field length and date format descriptor length do not match in record 1"), 252},
      {"DateWithoutMonth", "Date,4,Ddy\n", LineFault("Invalid date format Ddy in record 1"), 252},
      {"DateLettersLowered", "Date,4,DDY\n", LineFault("Invalid date format Ddy in record 1"), 252},
      {"DateOnlyYear", "Date,4,dyy\n", LineFault("Invalid date format dyy in record 1"), 252},
      {"TimeLengthDiffers", "Time,4,Tm:s\n",
       LineFault("Field length and time format descriptor length do not match in record 1"), 252},
      {"TimePatternShorterThanField", "Time,8,Th:m\n",
       LineFault("Field length and time format descriptor length do not match in record 1"), 252},
      {"TimeWithoutHour", "Time,5,Tm:s\n", LineFault("Invalid time format m:s in record 1"), 252},
      {"TimeHourAndSecond", "Time,5,TH:S\n", LineFault("Invalid time format h:s in record 1"), 252},
      {"TimeMarkerIsNoMinute", "Time,8,Th:s am\n", LineFault("Invalid time format h:s am in record 1"), 252},
      {"FaultInLaterRecord", "a,5,L\nb,5,L\nc,5,Q\n", LineFault("Invalid format descriptor Q in record 3"), 252},
      {"LineFaultBeforeNothingIncluded", "a,5,L,N\nb,0,L,N\n",
       LineFault("Invalid field length or format descriptor in record 2"), 252},
      {"NothingIncluded", "a,5,L,N\nb,5,L,no\n", noFields, 252},
      {"RecordLengthAbove32000", Repeat("a,240,L\n", 134), maxLength, 252},
      {"RecordLengthWithout16BitWrap", Repeat("a,240,L\n", 274), maxLength, 252},
      {"NothingIncludedBeforeRecordLength", Repeat("a,240,L,N\n", 200), noFields, 252},
      {"OrderDuplicate", "a,5,L,Y,1\nb,5,L,Y,1\nc,5,L,Y,2\n", notAll, 252},
      {"OrderBeyondCount", "a,5,L,Y,1\nb,5,L,Y,2\nc,5,L,Y,5\n",
       FileFault("Order field value 5 in record 3 exceeds # of fields in file"), 252},
      {"OrderNegative", "a,5,L,Y,-1\n", FileFault("Order field value -1 in record 1 exceeds # of fields in file"), 252},
      {"OrderWithout16BitWrap", "a,5,L,Y,65537\n",
       FileFault("Order field value 65537 in record 1 exceeds # of fields in file"), 252},
      {"OrderNegativeWithout16BitWrap", "a,5,L,Y,-65535\n",
       FileFault("Order field value -65535 in record 1 exceeds # of fields in file"), 252},
      {"OrderHuge", "a,5,L\nb,5,L,Y,99999999999\n",
       FileFault("Order field value 99999999999 in record 2 exceeds # of fields in file"), 252},
      {"OrderReportedInFileOrder", "a,5,L,Y,7\nb,5,L,Y,99999999999\n",
       FileFault("Order field value 7 in record 1 exceeds # of fields in file"), 252},
      {"OrderOnSomeOnly", "a,5,L,Y,2\nb,5,L\n", notAll, 252},
      {"OrderOnExcludedCountsForNothing", "a,5,L,N,1\nb,5,L,Y,2\n",
       FileFault("Order field value 2 in record 2 exceeds # of fields in file"), 252},
      {"OverlongLineLeavesItsLineEnd", longLabel + ",1,L\nb,1,L\n",
       LineFault("Cannot find field label in record 2"), 252},
      {"OverlongLineCutAfter249", std::string(300, 'y') + "\n",
       LineFault("Invalid field length or format descriptor in record 1"), 252},
      {"HugeLayoutRecordLength", Repeat("a,1,L\n", 100000), maxLength, 252},
      {"HugeLayoutNothingIncluded", Repeat("a,1,L,N\n", 100000), noFields, 252},
      {"HugeLayoutFaultInLastRecord", Repeat("a,1,L\n", 99999) + "b,1,Z\n",
       LineFault("Invalid format descriptor Z in record 100000"), 252},
  };
}
