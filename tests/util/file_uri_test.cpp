/*
 * Checks the text form of file names that may hold bytes outside UTF-8. FileNameText leaves a
 * valid UTF-8 path alone and turns others into a percent-encoded file URI; PathOfFileNameText
 * takes either form back to the same bytes.
 */
#include "util/file_uri.h"

#include <gtest/gtest.h>

namespace quaro {
namespace {

TEST(FileNameText, Utf8StaysAndOtherBytesBecomeAFileUri) {
  struct Case {
    std::string path;
    std::string text;
  };
  // The bytes C3 A9 are valid UTF-8 and stay. A lone E9 is not, so the whole path is encoded, its
  // blank as %20 included.
  for (const Case& c : {Case{"/data/caf\xc3\xa9 1.shp", "/data/caf\xc3\xa9 1.shp"},
                        Case{"relative/sheds.shp", "relative/sheds.shp"},
                        Case{"/data/caf\xe9 1.shp", "file:///data/caf%E9%201.shp"},
                        Case{"/d/a%b#c?\xff~_-.shp", "file:///d/a%25b%23c%3F%FF~_-.shp"},
                        Case{"/file:x", "/file:x"}}) {
    EXPECT_EQ(FileNameText(c.path), c.text) << c.path;
    EXPECT_EQ(PathOfFileNameText(c.text), c.path) << c.text;
  }
  // A name that looks like a URI can't pass for one.
  const std::string uri = FileNameText("file:///x");
  // Taken as a relative path: it is made absolute and its colon encoded as %3A, so decoding gives
  // back a path, not "/x".
  EXPECT_TRUE(uri.starts_with("file:///") && uri.ends_with("/file%3A/x")) << uri;
  EXPECT_TRUE(PathOfFileNameText(uri).ends_with("/file:/x")) << uri;
}

TEST(PathOfFileUri, DecodesFileUrisOnly) {
  EXPECT_EQ(PathOfFileUri("file:///data/caf%E9.shp"), "/data/caf\xe9.shp");
  EXPECT_EQ(PathOfFileUri("file://localhost/data/caf%e9.shp"), "/data/caf\xe9.shp");
  // Refused in turn: no slashes after the scheme, a foreign host, another scheme, a cut-off
  // escape, an escape that isn't hexadecimal, and a bare path.
  for (const char* text : {"file:caf.shp", "file://server/caf.shp", "http:///caf", "file:///caf%E", "file:///%zz",
                           "/data/caf.shp"}) {
    EXPECT_FALSE(PathOfFileUri(text).has_value()) << text;
  }
}

TEST(FileUri, NamesARelativePathByItsAbsolutePath) {
  const std::string uri = FileUri("caf\xe9.shp");
  EXPECT_TRUE(uri.starts_with("file:///") && uri.ends_with("/caf%E9.shp")) << uri;
}

}  // namespace
}  // namespace quaro
