// Files written through large buffers: what reaches the disk is what the
// writes said, wherever the writer seeks, reads or truncates in between,
// and a write the disk refuses is reported for its folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <cpl_vsi.h>

#include "host/gdal/buffered_files.h"
#include "support/temp_dir.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct FileCloser {
  void operator()(VSILFILE* file) const {
    if (file) VSIFCloseL(file);
  }
};
using VsiFile = std::unique_ptr<VSILFILE, FileCloser>;

void Put(VSILFILE* file, const std::string& bytes) {
  ASSERT_EQ(VSIFWriteL(bytes.data(), 1, bytes.size(), file), bytes.size());
}

TEST(BufferedFiles, WhatReachesTheDiskIsWhatWasWritten) {
  TempDir dir;
  const fs::path path = dir.path() / "records.bin";
  const std::string name = BufferedFilesPrefix() + path.string();
  const std::string big(9u << 20, 'B');  // more than one buffer holds
  {
    VsiFile file(VSIFOpenL(name.c_str(), "wb+"));
    ASSERT_TRUE(file);
    Put(file.get(), std::string(100, 'h'));  // a header, rewritten at the end
    for (int record = 0; record < 1000; ++record) Put(file.get(), "record" + std::to_string(record % 10));
    Put(file.get(), big);
    Put(file.get(), "tail");
    // A stat sees what the buffer holds yet.
    VSIStatBufL stat;
    ASSERT_EQ(VSIStatL(name.c_str(), &stat), 0);
    EXPECT_EQ(stat.st_size, static_cast<decltype(stat.st_size)>(100 + 7000 + big.size() + 4));
    // Back to the header, then a read of the first record.
    ASSERT_EQ(VSIFSeekL(file.get(), 0, SEEK_SET), 0);
    Put(file.get(), "HEADER");
    ASSERT_EQ(VSIFSeekL(file.get(), 100, SEEK_SET), 0);
    char read[7] = {};
    ASSERT_EQ(VSIFReadL(read, 1, 7, file.get()), 7u);
    EXPECT_EQ(std::string(read, 7), "record0");
    ASSERT_EQ(VSIFSeekL(file.get(), 0, SEEK_END), 0);
    EXPECT_EQ(VSIFTellL(file.get()), 100 + 7000 + big.size() + 4);
    Put(file.get(), "!");
  }
  std::string expected = "HEADER" + std::string(94, 'h');
  for (int record = 0; record < 1000; ++record) expected += "record" + std::to_string(record % 10);
  expected += big + "tail!";
  EXPECT_EQ(Contents(path), expected);
  EXPECT_FALSE(TakeBufferedWriteFailure(dir.path().string()));
}

TEST(BufferedFiles, TruncatingAndReopeningKeepWhatWasWritten) {
  TempDir dir;
  const fs::path path = dir.path() / "table.dbf";
  const std::string name = BufferedFilesPrefix() + path.string();
  {
    VsiFile file(VSIFOpenL(name.c_str(), "wb"));
    ASSERT_TRUE(file);
    Put(file.get(), "0123456789");
    ASSERT_EQ(VSIFTruncateL(file.get(), 4), 0);
    ASSERT_EQ(VSIFSeekL(file.get(), 0, SEEK_END), 0);
    Put(file.get(), "ab");
  }
  EXPECT_EQ(Contents(path), "0123ab");
  {
    VsiFile file(VSIFOpenL(name.c_str(), "r+b"));
    ASSERT_TRUE(file);
    ASSERT_EQ(VSIFSeekL(file.get(), 2, SEEK_SET), 0);
    Put(file.get(), "XY");
  }
  EXPECT_EQ(Contents(path), "01XYab");
  VSIStatBufL stat;
  EXPECT_NE(VSIStatL((BufferedFilesPrefix() + (dir.path() / "none.dbf").string()).c_str(), &stat), 0);
  EXPECT_FALSE(VsiFile(VSIFOpenL((BufferedFilesPrefix() + (dir.path() / "none.dbf").string()).c_str(), "rb")));
}

TEST(BufferedFiles, AWriteTheDiskRefusesIsReportedForItsFolder) {
  // /dev/full takes the open and refuses every write: as a full disk does
  // when the buffer goes out, after the writer's calls have succeeded.
  const std::string name = BufferedFilesPrefix() + "/dev/full";
  {
    VsiFile file(VSIFOpenL(name.c_str(), "wb"));
    ASSERT_TRUE(file);
    Put(file.get(), "a record");
  }
  const std::optional<std::string> failure = TakeBufferedWriteFailure("/dev");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("/dev/full"), std::string::npos) << *failure;
  EXPECT_NE(failure->find("No space left on device"), std::string::npos) << *failure;
  EXPECT_FALSE(TakeBufferedWriteFailure("/dev")) << "a failure is taken once";

  // The folder named relative to the working folder finds it too.
  {
    VsiFile file(VSIFOpenL(name.c_str(), "wb"));
    ASSERT_TRUE(file);
    Put(file.get(), "a record");
  }
  const std::string relative = fs::relative("/dev").string();
  ASSERT_NE(relative.front(), '/');
  EXPECT_TRUE(TakeBufferedWriteFailure(relative)) << relative;
}

}  // namespace
}  // namespace quaro::host::gdal
