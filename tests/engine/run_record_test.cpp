#include "engine/run_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::engine {
namespace {

RunRecordData RecordNaming(const std::string& layer) {
  RunRecordData record;
  record.request.analysisTheme = layer;
  record.invocation.rerunAbsent = "none";
  return record;
}

TEST(RunRecordText, EscapesControlCharactersAndPassesUtf8Through) {
  struct Case {
    std::string layer;
    std::string written;  // how the name stands in the file, between its quotes
  };
  const std::vector<Case> cases{
      {"B\xC3\xA4" "che", "B\xC3\xA4" "che"},  // UTF-8 as it is
      {"a\tb\nc", "a\\tb\\nc"},
      {std::string("x\x01y\x1f", 4), "x\\u0001y\\u001f"},
      {"quote\" back\\slash", "quote\\\" back\\\\slash"},
      {"bad\xFFz", "bad\xEF\xBF\xBDz"},  // not UTF-8: U+FFFD
  };
  for (const Case& c : cases) {
    const std::string text = RunRecordText(RecordNaming(c.layer));
    EXPECT_NE(text.find("\"analysis_layer\": \"" + c.written + "\""), std::string::npos) << text;
    EXPECT_TRUE(nlohmann::json::accept(text)) << c.written;
  }
}

TEST(RunRecordText, TimesAreIsoUtcWithMilliseconds) {
  RunRecordData record = RecordNaming("u");
  // 2004-03-09 14:05:09.250 UTC
  record.invocation.started = std::chrono::system_clock::time_point(std::chrono::milliseconds(1078841109250));
  record.ended = record.invocation.started + std::chrono::seconds(61);
  const nlohmann::json json = nlohmann::json::parse(RunRecordText(record));
  EXPECT_EQ(json.at("started"), "2004-03-09T14:05:09.250Z");
  EXPECT_EQ(json.at("ended"), "2004-03-09T14:06:10.250Z");
  EXPECT_EQ(json.at("rerun_absent"), "none");
  EXPECT_FALSE(json.contains("rerun"));
}

TEST(RunRecordFile, AFileThatIsGoneHasNoSizeNorTime) {
  quaro::test::TempDir folder;
  const std::string path = (folder.path() / "five.txt").string();
  quaro::test::WriteFile(path, "12345");
  const RecordedFile there = RecordFile(path);
  EXPECT_EQ(there.size, 5u);
  EXPECT_FALSE(there.modified.empty());
  const RecordedFile gone = RecordFile((folder.path() / "gone.txt").string());
  EXPECT_FALSE(gone.size.has_value());
  EXPECT_TRUE(gone.modified.empty());
}

}  // namespace
}  // namespace quaro::engine
