// kynsim's sink output as a run makes it: the first sink's table straight
// to the stream, the others kept in a temporary file until the run ends and
// then copied out in model order, CSV files written piece by piece however
// many sinks there are, and the first failure to write ends it all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "detail/sink_streams.h"
#include "temp_file.h"

namespace {

using kyn::detail::SinkOutputError;
using kyn::detail::SinkStreams;

std::string padded(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The table of a sink whose rows k hold (k + sink) % 10 in every column,
// at time k, written out by hand: every value is one digit wide.
std::string expectedTable(const std::string& name, int width, int rows, int sink) {
  const std::size_t stepWidth = std::max<std::size_t>(4, std::to_string(rows - 1).size());
  std::string text = "sink " + name + " (width " + std::to_string(width) + ")\n";
  text += padded("step", stepWidth) + "  " + padded("time", stepWidth);
  for (int c = 0; c < width; ++c) text += "  " + name + "[" + std::to_string(c) + "]";
  text += "\n";
  const std::size_t column = name.size() + 3;
  for (int k = 0; k < rows; ++k) {
    text += padded(std::to_string(k), stepWidth) + "  " + padded(std::to_string(k), stepWidth);
    for (int c = 0; c < width; ++c) text += "  " + padded(std::to_string((k + sink) % 10), column);
    text += "\n";
  }
  return text;
}

// Rows of all sinks interleaved step by step, as a run makes them.
void feed(SinkStreams& streams, const std::vector<SinkStreams::Sink>& sinks, int rows) {
  for (int k = 0; k < rows; ++k) {
    for (std::size_t s = 0; s < sinks.size(); ++s) {
      const std::vector<double> values(sinks[s].width, static_cast<double>((k + s) % 10));
      streams.row(s, k, values.data());
    }
  }
}

// Long enough that each later table is many pieces of the temporary file.
TEST(SinkStreams, TablesFollowInModelOrderFromTheTemporaryFile) {
  const std::vector<SinkStreams::Sink> sinks = {{"a", 1}, {"b", 3}, {"c", 2}};
  const int rows = 20000;
  std::ostringstream out;
  {
    SinkStreams streams(sinks, rows, rows - 1, out, "");
    feed(streams, sinks, rows);
    streams.finish();
    EXPECT_EQ(streams.failure(), "");
  }
  EXPECT_EQ(out.str(), expectedTable("a", 1, rows, 0) + "\n" + expectedTable("b", 3, rows, 1) +
                           "\n" + expectedTable("c", 2, rows, 2));
}

// More sinks than files are kept open: each CSV file is opened for every
// piece, and every one ends up whole.
TEST(SinkStreams, EveryCsvFileOfManySinks) {
  std::string folder = ::testing::TempDir() + "kyn_streams_XXXXXX";
  ASSERT_NE(mkdtemp(&folder[0]), nullptr);
  std::vector<SinkStreams::Sink> sinks;
  for (int s = 0; s < 100; ++s) sinks.push_back({"s" + std::to_string(s), 1});
  const int rows = 3000;
  std::ostringstream out;
  {
    SinkStreams streams(sinks, rows, rows - 1, out, folder);
    feed(streams, sinks, rows);
    streams.finish();
  }
  for (int s = 0; s < 100; ++s) {
    const std::string path = folder + "/s" + std::to_string(s) + ".csv";
    std::string expected = "time,s" + std::to_string(s) + "[0]\n";
    for (int k = 0; k < rows; ++k)
      expected += std::to_string(k) + "," + std::to_string((k + s) % 10) + "\n";
    EXPECT_EQ(readFileBytes(path), expected) << path;
    std::remove(path.c_str());
  }
  rmdir(folder.c_str());
  EXPECT_EQ(out.str().substr(0, 17), "sink s0 (width 1)");
}

TEST(SinkStreams, TheFirstFailureToWriteEndsItAll) {
  const std::vector<SinkStreams::Sink> sinks = {{"a", 1}, {"b", 1}};
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  SinkStreams streams(sinks, 2, 1, out, "");
  feed(streams, sinks, 2);
  try {
    streams.finish();
    FAIL() << "no failure";
  } catch (const SinkOutputError& e) {
    EXPECT_STREQ(e.what(), "cannot write the results to standard output");
  }
  EXPECT_EQ(streams.failure(), "cannot write the results to standard output");

  // A CSV file that cannot be made.
  std::ostringstream tables;
  const std::string missing = ::testing::TempDir() + "kyn_no_such_folder/deeper";
  SinkStreams csv({{"y", 1}}, 70000, 69999, tables, missing);
  try {
    feed(csv, {{"y", 1}}, 70000);
    csv.finish();
    FAIL() << "no failure";
  } catch (const SinkOutputError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write " + missing + "/y.csv");
  }
  EXPECT_EQ(csv.failure(), "cannot write " + missing + "/y.csv");
}

}  // namespace
