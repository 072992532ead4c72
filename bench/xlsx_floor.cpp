// The floor of a conversion into a workbook: the cells a conversion of the
// benchmark's input writes, made in memory (no input, no parsing) and written
// through libxlsxwriter in its constant-memory mode with the same formats,
// the same column widths and the same frozen heading row. The kinds of
// field follow each other as in the benchmark's mixed input: a label, a
// number with two implied decimals, one with two written decimals, two
// dates, two times and a whole number, their values drawn from the same
// ranges.
//
//     xlsx_floor OUTPUT LINES FIELDS

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kKinds = 8;

// The date serial of a day of the 1900 date system, 1900 to 2099.
double Serial(int year, int month, int day) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int years = year - 1900;
  int serial = years * 365 + years / 4 + kDaysBefore[month - 1] + day + 1;
  if (years % 4 == 0 && month <= 2) --serial;
  return serial;
}

[[noreturn]] void Fail(const char* what, lxw_error error) {
  std::fprintf(stderr, "xlsx_floor: %s: %s\n", what, lxw_strerror(error));
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: xlsx_floor OUTPUT LINES FIELDS\n");
    return 2;
  }
  const long lines = std::atol(argv[2]);
  const int fields = std::atoi(argv[3]);
  const char* folder = std::getenv("TMPDIR");
  std::string temporary = folder && *folder ? folder : "/tmp";
  lxw_workbook_options settings{};
  settings.constant_memory = LXW_TRUE;
  settings.tmpdir = temporary.data();
  lxw_workbook* book = workbook_new_opt(argv[1], &settings);
  if (!book) Fail("workbook", LXW_ERROR_MEMORY_MALLOC_FAILED);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "bench");
  if (!sheet) Fail("worksheet", LXW_ERROR_CREATING_TMPFILE);

  lxw_format* text = workbook_add_format(book);
  format_set_align(text, LXW_ALIGN_LEFT);
  lxw_format* decimals = workbook_add_format(book);
  format_set_num_format(decimals, "0.00");
  lxw_format* whole = workbook_add_format(book);
  format_set_num_format(whole, "0");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd-mmm-yy");
  lxw_format* time = workbook_add_format(book);
  format_set_num_format(time, "hh:mm:ss AM/PM");

  static const int kWidths[kKinds] = {10, 8, 9, 8, 10, 8, 8, 6};
  for (int field = 0; field < fields; ++field) {
    const int kind = field % kKinds;
    const std::string label = "F" + std::to_string(field);
    int width = kind >= 3 && kind <= 6 ? 13 : kWidths[kind] + 2;
    if (static_cast<int>(label.size()) + 2 > width) width = static_cast<int>(label.size()) + 2;
    if (lxw_error e = worksheet_set_column(sheet, field, field, width, nullptr)) Fail("width", e);
    if (lxw_error e = worksheet_write_string(sheet, 0, field, label.c_str(), text)) Fail("heading", e);
  }
  worksheet_freeze_panes(sheet, 1, 0);

  std::mt19937_64 random(1993);
  auto below = [&](long n) { return static_cast<long>(random() % static_cast<unsigned long>(n)); };
  char item[16];
  for (long line = 0; line < lines; ++line) {
    const auto row = static_cast<lxw_row_t>(line + 1);
    std::snprintf(item, sizeof item, "Item%04ld", line % 9999);
    for (int field = 0; field < fields; ++field) {
      lxw_error e = LXW_NO_ERROR;
      switch (field % kKinds) {
        case 0: e = worksheet_write_string(sheet, row, field, item, text); break;
        case 1: e = worksheet_write_number(sheet, row, field, below(10000000) / 10.0 / 10.0, decimals); break;
        case 2: e = worksheet_write_number(sheet, row, field, (below(1999800) - 999900) / 100.0, decimals); break;
        case 3: e = worksheet_write_number(sheet, row, field, Serial(1900 + below(100), 1 + below(12), 1 + below(28)), date); break;
        case 4: e = worksheet_write_number(sheet, row, field, Serial(1900 + below(200), 1 + below(12), 1 + below(28)), date); break;
        case 5: e = worksheet_write_number(sheet, row, field, (below(24) * 3600 + below(60) * 60 + below(60)) / 86400.0, time); break;
        case 6: e = worksheet_write_number(sheet, row, field, (below(24) * 3600 + below(60) * 60) / 86400.0, time); break;
        default: e = worksheet_write_number(sheet, row, field, static_cast<double>(below(199998) - 99999), whole); break;
      }
      if (e) Fail("cell", e);
    }
  }
  if (lxw_error e = workbook_close(book)) Fail("close", e);
  return 0;
}
