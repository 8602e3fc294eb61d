/*
 * Checks the JSON text that RunRecordText makes of a run's request, inputs and command line, and
 * the file facts that RecordFile collects. The main concern is bytes that are not UTF-8: the
 * record has to stay valid JSON, yet a file must still be identifiable and the run repeatable from
 * it. The tests therefore look at the raw text, at the parsed JSON and, for the rerun line, at the
 * words a real shell makes of it.
 */
#include "engine/run_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::engine {
namespace {

// Sets just the layer name and the reason for having no rerun line; a test that needs more fills
// in the rest.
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
  // Some literals are split in two because a hex escape takes in every hex digit after it:
  // unsplit, "\xA4che" would swallow the "c".
  const std::vector<Case> cases{
      {"B\xC3\xA4" "che", "B\xC3\xA4" "che"},  // UTF-8 as it is
      {"a\tb\nc", "a\\tb\\nc"},
      {std::string("x\x01y\x1f", 4), "x\\u0001y\\u001f"},
      {"quote\" back\\slash", "quote\\\" back\\\\slash"},
      {"bad\xFFz", "bad\xEF\xBF\xBDz"},  // not UTF-8: U+FFFD
  };
  for (const Case& c : cases) {
    const std::string text = RunRecordText(RecordNaming(c.layer));
    // Searches the raw text, since parsing would undo the escapes under test. The match also
    // depends on the single blank after the colon.
    EXPECT_NE(text.find("\"analysis_layer\": \"" + c.written + "\""), std::string::npos) << text;
    EXPECT_TRUE(nlohmann::json::accept(text)) << c.written;
  }
}

// A file name in another encoding (Latin-1 "\xe9"): every place the record
// names the file holds its file: URI, the record stays UTF-8 JSON, and the
// rerun line gives a shell the very bytes back.
TEST(RunRecordText, FileNamesThatAreNotUtf8AreFileUrisAndTheRerunLineKeepsTheirBytes) {
  RunRecordData record = RecordNaming("caf\xe9");
  // The name holds a byte that is not UTF-8 and a blank, so its URI needs both %E9 and %20.
  const std::string input = "/data/caf\xe9 1.shp";
  const std::string uri = "file:///data/caf%E9%201.shp";
  record.request.outputTheme = "/out/r\xe9sultat.shp";
  record.inputs = {{"Analysis Layer", "caf\xe9", {{input, 10, "2026-01-01T00:00:00.000Z"}}}};
  record.invocation.commandLine = {"quaro", "run", "--analysis", input, "--out=/out/r\xe9sultat.shp", "--where",
                                   "NAME = 'caf\xe9'"};
  record.invocation.options = {{"--analysis", RecordOption::Kind::Value, true, {input}},
                               {"--out", RecordOption::Kind::Value, true, {"/out/r\xe9sultat.shp"}},
                               {"--scenario", RecordOption::Kind::List, true, {"/data/n\xe9w.shp=Forest"}},
                               {"--where", RecordOption::Kind::Value, true, {"NAME = 'caf\xe9'"}}};
  // Here the output is a separate word after --out, while the command line above has it joined as
  // --out=path; both forms must be recognised as naming a file.
  record.invocation.rerun = std::vector<std::string>{"run", "--analysis", input, "--where", "NAME = 'caf\xe9'",
                                                     "--out", "/out/r\xe9sultat.shp"};
  const std::string text = RunRecordText(record);
  ASSERT_TRUE(nlohmann::json::accept(text)) << text;
  const nlohmann::json json = nlohmann::json::parse(text);
  const std::string output = "file:///out/r%E9sultat.shp";
  EXPECT_EQ(json.at("inputs").at(0).at("files").at(0).at("path"), uri);
  EXPECT_EQ(json.at("request").at("output"), output);
  EXPECT_EQ(json.at("options").at("--analysis"), uri);
  EXPECT_EQ(json.at("options").at("--out"), output);
  // The whole "path=class" item is encoded as one path, so its equals sign turns into %3D.
  EXPECT_EQ(json.at("options").at("--scenario"), nlohmann::json::array({"file:///data/n%E9w.shp%3DForest"}));
  // A text that names no file keeps U+FFFD for the byte.
  EXPECT_EQ(json.at("options").at("--where"), "NAME = 'caf\xEF\xBF\xBD'");
  // In the joined form the "--out=" prefix stays readable and the path after it becomes the URI.
  EXPECT_EQ(json.at("command_line"), nlohmann::json::array({"quaro", "run", "--analysis", uri, "--out=" + output,
                                                            "--where", "NAME = 'caf\xEF\xBF\xBD'"}));
  EXPECT_EQ(json.at("rerun"), nlohmann::json::array({"run", "--analysis", uri, "--where", "NAME = 'caf\xEF\xBF\xBD'",
                                                     "--out", output}));

  // The line as sh reads it, with quaro a function that prints its words.
  const quaro::test::ChildResult shell = quaro::test::RunChild(
      {"/bin/sh", "-c", "quaro() { printf '%s\\0' \"$@\"; }; " + json.at("rerun_line").get<std::string>()});
  ASSERT_EQ(shell.exitCode, 0) << shell.err;
  std::string words;
  // The shell function ends each word with a NUL, so the expected text does too; a word split at
  // the blank in the input name would show up as an extra NUL.
  for (const std::string& word : *record.invocation.rerun) words += word + '\0';
  EXPECT_EQ(shell.out, words) << json.at("rerun_line");
}

TEST(RunRecordText, TimesAreIsoUtcWithMilliseconds) {
  RunRecordData record = RecordNaming("u");
  // 2004-03-09 14:05:09.250 UTC
  record.invocation.started = std::chrono::system_clock::time_point(std::chrono::milliseconds(1078841109250));
  // 61 seconds carry into the minute: 14:05:09.250 becomes 14:06:10.250, with the milliseconds
  // kept.
  record.ended = record.invocation.started + std::chrono::seconds(61);
  const nlohmann::json json = nlohmann::json::parse(RunRecordText(record));
  EXPECT_EQ(json.at("started"), "2004-03-09T14:05:09.250Z");
  EXPECT_EQ(json.at("ended"), "2004-03-09T14:06:10.250Z");
  EXPECT_EQ(json.at("rerun_absent"), "none");
  // Without a rerun the key is left out altogether, and rerun_absent gives the reason in its
  // place.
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
  // A missing file is recorded without an exception: size has no value, which keeps it apart from
  // an empty file of size 0.
  EXPECT_FALSE(gone.size.has_value());
  EXPECT_TRUE(gone.modified.empty());
}

}  // namespace
}  // namespace quaro::engine
