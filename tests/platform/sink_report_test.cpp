// What kynsim prints of a sink: the table's layout, and numbers that read
// exactly as printf's "%.6g" (table) and "%.17g" (CSV) in the "C" locale
// print them, whatever the process's locale.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "sink_report.h"

namespace {

using kyn::sim::SinkRecord;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Renders the record through printSinkTable into a string; the name, "y" by default, is both the
// title word and the prefix of each value column, as in "y[0]".
std::string table(const SinkRecord& record, const std::string& name = "y") {
  std::ostringstream out;
  kyn::sim::printSinkTable(out, name, record);
  return out.str();
}

// The CSV counterpart of table, through writeSinkCsv, with the same default name.
std::string csv(const SinkRecord& record, const std::string& name = "y") {
  std::ostringstream out;
  kyn::sim::writeSinkCsv(out, name, record);
  return out.str();
}

// getline drops each '\n', so a text that ends in a newline gives no empty last line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, separator);) {
    // With a blank separator the runs of padding blanks give empty cells, which are dropped so
    // that only the values remain; with a comma every cell is kept, empty ones included.
    if (separator != ' ' || !cell.empty()) cells.push_back(cell);
  }
  return cells;
}

// One value per row, at times 0, 1, 2, ...
SinkRecord column(const std::vector<double>& values) {
  SinkRecord record;
  record.width = 1;
  // Row k is stamped with time k, so the step and time columns of the table stay short and plain.
  for (std::size_t k = 0; k < values.size(); ++k) {
    record.times.push_back(static_cast<double>(k));
    record.rows.push_back({values[k]});
  }
  return record;
}

// The last cell of every row of the table, and of every line of the CSV.
std::vector<std::string> tableValues(const SinkRecord& record) {
  std::vector<std::string> values;
  const std::vector<std::string> all = lines(table(record));
  // Index 2 skips the "sink ... (width ...)" title and the column header; the last cell is the
  // value, since column builds records of width 1.
  for (std::size_t k = 2; k < all.size(); ++k) values.push_back(split(all[k], ' ').back());
  return values;
}

std::vector<std::string> csvValues(const SinkRecord& record) {
  std::vector<std::string> values;
  const std::vector<std::string> all = lines(csv(record));
  // The CSV has only the one header line, "time,y[0]", before the rows.
  for (std::size_t k = 1; k < all.size(); ++k) values.push_back(split(all[k], ',').back());
  return values;
}

// 64 characters hold the longest "%.17g" text of a double, such as "-4.9406564584124654e-324" at
// 24, and any "%a" text used in the failure messages.
std::string printfText(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

TEST(SinkTable, ColumnsAreRightAlignedTwoBlanksApart) {
  SinkRecord record;
  record.width = 2;
  record.times = {0, 1, 2, 3};
  record.rows = {{0.5, -3}, {1234567, 1e-05}, {kNaN, -0.0}, {kInf, 1.0 / 3}};
  // The y[0] column is 11 wide, set by "1.23457e+06", so "0.5" gets 8 blanks of padding after the
  // 2 that separate it from the time column.
  EXPECT_EQ(table(record),
            "sink y (width 2)\n"
            "step  time         y[0]      y[1]\n"
            "   0     0          0.5        -3\n"
            "   1     1  1.23457e+06     1e-05\n"
            "   2     2          nan        -0\n"
            "   3     3          inf  0.333333\n");
}

TEST(SinkTable, RowsOfAnotherLengthThanTheWidth) {
  // Cells beyond the header's columns are printed unpadded; a short row
  // ends early.
  SinkRecord record;
  record.width = 1;
  record.times = {0, 0.5};
  // The first row has two values for a width of 1 and the second has none.
  record.rows = {{1, 22}, {}};
  EXPECT_EQ(table(record, "value"),
            "sink value (width 1)\n"
            "step  time  value[0]\n"
            "   0     0         1  22\n"
            "   1   0.5\n");
}

TEST(SinkTable, AnEmptyRecordIsTheHeaderAlone) {
  SinkRecord record;
  record.width = 2;
  EXPECT_EQ(table(record, "s"), "sink s (width 2)\nstep  time  s[0]  s[1]\n");
  EXPECT_EQ(csv(record, "s"), "time,s[0],s[1]\n");
}

// Six significant digits as "%.6g" gives them: exact ties at the sixth digit
// go to the even digit, the exponent after rounding chooses between the
// fixed and the scientific form, and trailing zeros go.
TEST(SinkTable, NumbersAsPrintfGivesThemWithSixDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // Worked ties: 1234565 rounds to the even 6 and 1234575 up to 8; 999999.5 rounds to 1000000,
  // whose exponent 6 reaches the precision and forces "1e+06"; 9.9999951e-05 rounds to
  // 1.00000e-04, exponent -4, which stays fixed as "0.0001"; nextafter moves 100000.5 off its tie
  // either way.
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {0.16, "0.16"},
      {1.0 / 3, "0.333333"},
      {2.0 / 3, "0.666667"},
      {123.456789, "123.457"},
      {123456.7, "123457"},
      {999999, "999999"},
      {-123456, "-123456"},
      {999999.4, "999999"},
      {999999.5, "1e+06"},
      {1e6, "1e+06"},
      {1234567, "1.23457e+06"},
      {1234565, "1.23456e+06"},
      {1234575, "1.23458e+06"},
      {100000.5, "100000"},
      {100001.5, "100002"},
      {std::nextafter(100000.5, kInf), "100001"},
      {std::nextafter(100000.5, 0.0), "100000"},
      {0.0001, "0.0001"},
      {9.9999951e-05, "0.0001"},
      {9.99994e-05, "9.99994e-05"},
      {1e-05, "1e-05"},
      {-2.5e-7, "-2.5e-07"},
      {1e15, "1e+15"},
      {1.5e16, "1.5e+16"},
      {1e100, "1e+100"},
      {DBL_MAX, "1.79769e+308"},
      {5e-324, "4.94066e-324"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
      {-kNaN, "-nan"},
  };
  std::vector<double> values;
  for (const Case& c : cases) values.push_back(c.value);
  const std::vector<std::string> printed = tableValues(column(values));
  ASSERT_EQ(printed.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(printed[i], cases[i].text) << "value " << printfText("%a", values[i]);
}

TEST(SinkCsv, NumbersAsPrintfGivesThemWithSeventeenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {0.5, "0.5"},
      {123, "123"},
      {0.1, "0.10000000000000001"},
      {1.0 / 3, "0.33333333333333331"},
      {2.0 / 3, "0.66666666666666663"},
      {1e-5, "1.0000000000000001e-05"},
      {1e16, "10000000000000000"},
      {1e17, "1e+17"},
      {5e-324, "4.9406564584124654e-324"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
  };
  std::vector<double> values;
  for (const Case& c : cases) values.push_back(c.value);
  const SinkRecord record = column(values);
  const std::vector<std::string> written = csvValues(record);
  ASSERT_EQ(written.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(written[i], cases[i].text) << "value " << printfText("%a", values[i]);
  EXPECT_EQ(lines(csv(record))[0], "time,y[0]");
}

// Values of every kind: any bit pattern, decimal fractions, binary fractions
// (exact ties at the sixth digit among them), whole numbers around a
// million, and powers of ten with small offsets.
std::vector<double> manyValues(std::size_t count) {
  // A fixed seed gives the same values on every run, since the mt19937_64 sequence is set by the
  // standard.
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t bits = random();
    double v = 0;
    switch (i % 5) {
      case 0:
        // Raw random bits, so NaNs, infinities and subnormals turn up among the ordinary values.
        std::memcpy(&v, &bits, sizeof v);
        break;
      case 1:
        v = static_cast<double>(bits % 10000000) / 1e7;
        break;
      case 2:
        // Multiples of 1/8 between -1250000 and 1250000 are exact in binary; a value such as
        // 123456.5 is then an exact tie at the sixth digit.
        v = (static_cast<double>(bits % 20000001) - 10000000) / 8;
        break;
      case 3:
        // Whole numbers below three million straddle the switch to scientific form at a million.
        v = static_cast<double>(bits % 3000000);
        break;
      default:
        // Powers of ten from 1e-30 to 1e29, scaled by 1 plus 0 to 8 steps of 5e-7, so the offset
        // sits at the sixth and seventh significant digits.
        v = std::pow(10.0, static_cast<int>(bits % 60) - 30) * (1 + (bits >> 40) % 9 * 5e-7);
        break;
    }
    values.push_back(v);
  }
  return values;
}

TEST(SinkTable, EveryNumberReadsAsPrintfWouldPrintIt) {
  const std::vector<double> values = manyValues(50000);
  const std::vector<std::string> printed = tableValues(column(values));
  const std::vector<std::string> written = csvValues(column(values));
  ASSERT_EQ(printed.size(), values.size());
  ASSERT_EQ(written.size(), values.size());
  int wrong = 0;
  // Counting values that differ in either form and stopping after ten keeps a broken formatter
  // from flooding the output with 100000 failures.
  for (std::size_t i = 0; i < values.size() && wrong < 10; ++i) {
    const std::string six = printfText("%.6g", values[i]);
    const std::string seventeen = printfText("%.17g", values[i]);
    if (printed[i] != six || written[i] != seventeen) ++wrong;
    EXPECT_EQ(printed[i], six) << "value " << printfText("%a", values[i]);
    EXPECT_EQ(written[i], seventeen) << "value " << printfText("%a", values[i]);
  }
}

TEST(SinkTable, ALongTableKeepsItsColumnsAndEveryRow) {
  // Far longer than what is written out in one piece.
  SinkRecord record;
  record.width = 3;
  const std::vector<double> values = manyValues(3 * 20000);
  for (std::size_t k = 0; k < values.size() / 3; ++k) {
    record.times.push_back(0.25 * static_cast<double>(k));
    record.rows.push_back({values[3 * k], values[3 * k + 1], values[3 * k + 2]});
  }
  const std::vector<std::string> all = lines(table(record, "long"));
  ASSERT_EQ(all.size(), 2 + record.rows.size());
  // Every row must match the header line in length, so no later value may have widened a column in
  // this table.
  const std::size_t length = all[1].size();
  for (std::size_t k = 0; k < record.rows.size(); ++k) {
    const std::string& line = all[2 + k];
    ASSERT_EQ(line.size(), length) << "row " << k;
    const std::vector<std::string> cells = split(line, ' ');
    // Five cells: step, time and the three values.
    ASSERT_EQ(cells.size(), 5u) << "row " << k;
    EXPECT_EQ(cells[0], std::to_string(k));
    EXPECT_EQ(cells[1], printfText("%.6g", record.times[k]));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(cells[2 + c], printfText("%.6g", record.rows[k][c]));
  }
  const std::vector<std::string> rows = lines(csv(record, "long"));
  ASSERT_EQ(rows.size(), 1 + record.rows.size());
  EXPECT_EQ(rows.back(), printfText("%.17g", record.times.back()) + "," +
                             printfText("%.17g", record.rows.back()[0]) + "," +
                             printfText("%.17g", record.rows.back()[1]) + "," +
                             printfText("%.17g", record.rows.back()[2]));
}

// Written row by row: the widths come from the rows held first, and a
// wider cell later widens its column from its row on.
TEST(SinkTable, WidthsFromTheRowsHeldFirstAndWiderCellsLater) {
  std::ostringstream out;
  kyn::sim::StreamTextOut text(out);
  // From the expected text below, the first two rows are laid out with the header widths of 4, and
  // 123456 then widens y[0] to 6 for its own row and each later row, while the header and the rows
  // before it keep 4.
  kyn::sim::SinkTableWriter table("y", 2, 2, 0, 0.0, text);
  const double rows[4][2] = {{1, 2}, {3, 4}, {123456, 5}, {7, 8}};
  const double times[4] = {0, 0.5, 1, 1.5};
  for (int k = 0; k < 4; ++k) table.row(times[k], rows[k]);
  // Rows can still be held when the last row call returns, so the text is compared only after
  // finish.
  table.finish();
  EXPECT_EQ(out.str(),
            "sink y (width 2)\n"
            "step  time  y[0]  y[1]\n"
            "   0     0     1     2\n"
            "   1   0.5     3     4\n"
            "   2     1  123456     5\n"
            "   3   1.5       7     8\n");
}

// Rows that are not held: the step and time columns are as wide as the
// last row the run will make needs from the start.
TEST(SinkTable, TheLastRowOfTheRunSetsTheStepAndTimeColumns) {
  std::ostringstream out;
  kyn::sim::StreamTextOut text(out);
  // The expected header pads step to 5 and time to 6, the widths of 12000 and 5999.5, although
  // only the row at step 0 is ever written.
  kyn::sim::SinkTableWriter table("v", 1, 0, 12000, 5999.5, text, 16);
  const double one = 1.0;
  table.row(0.0, &one);
  // A small buffer: the header is out before the end.
  EXPECT_EQ(out.str().rfind("sink v (width 1)\n step    time  v[0]\n", 0), 0u) << out.str();
  table.finish();
  EXPECT_EQ(out.str(), "sink v (width 1)\n step    time  v[0]\n    0       0     1\n");
}

TEST(SinkTable, NumbersKeepTheirPointInADecimalCommaLocale) {
  const std::string comma = installedCommaLocale();
  // Without such a locale on the machine the test is skipped rather than failed.
  if (comma.empty()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  SinkRecord record;
  record.width = 1;
  record.times = {0.5};
  record.rows = {{1234.5}};
  std::string printed;
  std::string written;
  {
    CommaLocaleScope scope;
    // Under a decimal comma, printf would give "1234,5", which would also break the CSV cells;
    // both outputs must still show "1234.5".
    std::setlocale(LC_NUMERIC, comma.c_str());
    printed = table(record);
    written = csv(record);
  }
  EXPECT_EQ(printed, "sink y (width 1)\nstep  time    y[0]\n   0   0.5  1234.5\n");
  EXPECT_EQ(written, "time,y[0]\n0.5,1234.5\n");
}

}  // namespace
