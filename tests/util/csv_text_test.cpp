#include "util/csv_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quaro {
namespace {

struct Expected {
  std::vector<std::string> fields;
  std::size_t line;
  bool wellFormed = true;
};

void ExpectRecords(const std::string& text, const std::vector<Expected>& expected) {
  const std::vector<CsvRecord> records = ReadCsvRecords(text);
  ASSERT_EQ(records.size(), expected.size()) << text;
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].fields, expected[i].fields) << text << " record " << i;
    EXPECT_EQ(records[i].line, expected[i].line) << text << " record " << i;
    EXPECT_EQ(records[i].wellFormed, expected[i].wellFormed) << text << " record " << i;
  }
}

TEST(ReadCsvRecords, QuotedFieldsCarryCommasQuotesAndLineBreaks) {
  ExpectRecords("21,\"Developed, Open Space\",19,10,5\r\n",
                {{{"21", "Developed, Open Space", "19", "10", "5"}, 1}});
  ExpectRecords("1,\"The \"\"Big\"\" lot\",2\n", {{{"1", "The \"Big\" lot", "2"}, 1}});
  // The record after a field of two lines starts on line 3.
  ExpectRecords("1,\"two\r\nlines\",2\r\n3,x,4\r\n", {{{"1", "two\r\nlines", "2"}, 1}, {{"3", "x", "4"}, 3}});
  ExpectRecords("\"\",\"\"\n", {{{"", ""}, 1}});
}

TEST(ReadCsvRecords, UnquotedTextStandsAsItIs) {
  // A quote inside an unquoted field, and blanks inside the record, are kept;
  // blanks at the record's ends and the CR of CR LF are not.
  ExpectRecords("  7, Class \"A\" ,8\t \r\n", {{{"7", " Class \"A\" ", "8"}, 1}});
  ExpectRecords("a,b,\n", {{{"a", "b", ""}, 1}});
  // No final line break; a blank line is a record of one empty field.
  ExpectRecords("a\n\n   \nb", {{{"a"}, 1}, {{""}, 2}, {{""}, 3}, {{"b"}, 4}});
  ExpectRecords("", {});
}

TEST(ReadCsvRecords, BadQuotingEndsTheRecordAndIsMarked) {
  // Text after a closing quote: the rest of the line goes with the record.
  ExpectRecords("1,\"A\"B,2\n3,C,4\n", {{{"1", "A"}, 1, false}, {{"3", "C", "4"}, 2}});
  // A quote that never closes takes the rest of the text.
  ExpectRecords("1,\"A,2\n3,C,4\n", {{{"1", "A,2\n3,C,4\n"}, 1, false}});
  // Blanks after a closing quote are fine at the end of a record, not before a comma.
  ExpectRecords("\"A\"  \r\n\"B\" ,C\n", {{{"A"}, 1}, {{"B"}, 2, false}});
}

TEST(CsvField, QuotesOnlyWhatNeedsItAndReadsBackTheSame) {
  const std::pair<std::string, std::string> fields[] = {
      {"Forest", "Forest"},
      {"", ""},
      {"Open, Space", "\"Open, Space\""},
      {"Open \"Space\"", "\"Open \"\"Space\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
  };
  std::string line;
  std::vector<std::string> texts;
  for (const auto& [text, written] : fields) {
    EXPECT_EQ(CsvField(text), written) << text;
    if (!line.empty()) line += ',';
    AppendCsvField(line, text);
    texts.push_back(text);
  }
  const std::vector<CsvRecord> records = ReadCsvRecords(line + "\r\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].fields, texts);
}

}  // namespace
}  // namespace quaro
