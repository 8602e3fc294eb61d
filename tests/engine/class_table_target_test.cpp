// Where the class table goes: "PATH.csv" or "PATH.gpkg:TABLE", and the
// targets refused before a run touches anything.

#include "engine/class_table_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;
using engine::ClassTableClash;
using engine::ClassTableProblem;
using engine::IsClassTableForm;
using engine::ParseClassTableTarget;

// As these cases have it, the text before the last colon must end in .gpkg, in either case, and a
// table name must follow. "/d/out.gpkg:a:b" stays whole, because "/d/out.gpkg:a" stands before its
// last colon. A target that isn't split keeps its full text as the path and leaves the table
// empty.
TEST(ClassTableTarget, GeoPackageTableIsSplitAtTheLastColonAfterGpkg) {
  struct Case {
    std::string target, path, table;
    bool form;
  };
  const Case cases[] = {
      {"/d/out.gpkg:classes", "/d/out.gpkg", "classes", true},
      {"/d/OUT.GPKG:Classes", "/d/OUT.GPKG", "Classes", true},
      {"/d/a:b/out.gpkg:c", "/d/a:b/out.gpkg", "c", true},  // a colon in the folder's name
      {"rel.gpkg:t", "rel.gpkg", "t", true},
      {"/d/out.gpkg:", "/d/out.gpkg:", "", false},  // no table
      {"/d/out.gpkg", "/d/out.gpkg", "", false},
      {"/d/out.gpkg:a:b", "/d/out.gpkg:a:b", "", false},  // not after ".gpkg"
      {"/d/classes.csv", "/d/classes.csv", "", true},
      {"/d/a.gpkg:t.csv", "/d/a.gpkg", "t.csv", true},
      {"/d/classes.txt", "/d/classes.txt", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const engine::ClassTableTarget parsed = ParseClassTableTarget(c.target);
    EXPECT_EQ(parsed.path, c.path);
    EXPECT_EQ(parsed.table, c.table);
    // The form is checked apart from the split, since an empty table doesn't tell good from bad:
    // classes.csv and classes.txt both come back unsplit, yet only the first is a valid form.
    EXPECT_EQ(IsClassTableForm(c.target), c.form);
  }
}

TEST(ClassTableTarget, ReservedTableNamesAndUnwritablePlacesAreRefused) {
  TempDir dir;
  const fs::path folder = dir.path();
  // A folder with a GeoPackage's name, for the case of a path that exists but is not a plain file.
  fs::create_directories(folder / "dir.gpkg");
  WriteFile(folder / "text.gpkg", "a text file, not a database\n");
  // The length 16 is given because the literal holds a NUL; without it the string would end after
  // 15 characters. With 84 zero bytes the file reaches 100, the size of an SQLite header, and that
  // is enough for the target to be accepted.
  WriteFile(folder / "db.gpkg", std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
  // This file is not created: a GeoPackage that doesn't exist yet is a good target as long as its
  // folder does.
  const std::string gpkg = (folder / "new.gpkg").string();
  struct Case {
    std::string target;
    // No value means the target is accepted.
    std::optional<std::string> message;
  };
  // The reserved prefixes gpkg_, rtree_ and sqlite_ are refused with any name after them, while
  // layer_styles is refused as a whole name. Case is ignored, as GPKG_x and Layer_Styles show, and
  // the message repeats the name as it was typed.
  const Case cases[] = {
      {gpkg + ":classes", std::nullopt},
      {(folder / "db.gpkg").string() + ":classes", std::nullopt},
      {gpkg + ":gpkg_extensions",
       "The class table name 'gpkg_extensions' begins with gpkg_, which a GeoPackage keeps for its own tables."},
      {gpkg + ":GPKG_x",
       "The class table name 'GPKG_x' begins with gpkg_, which a GeoPackage keeps for its own tables."},
      {gpkg + ":rtree_units_geom",
       "The class table name 'rtree_units_geom' begins with rtree_, which a GeoPackage keeps for its own tables."},
      {gpkg + ":sqlite_master",
       "The class table name 'sqlite_master' begins with sqlite_, which a GeoPackage keeps for its own tables."},
      {gpkg + ":Layer_Styles", "The class table name 'Layer_Styles' is the GeoPackage's table of styles."},
      {gpkg + ":a\tb", "The class table name 'a\tb' holds a control character."},
      {(folder / "missing" / "x.gpkg").string() + ":t", "The class table '" + (folder / "missing" / "x.gpkg").string() +
                                                            ":t' can't be written: its folder " +
                                                            (folder / "missing").string() + " doesn't exist."},
      {(folder / "dir.gpkg").string() + ":t",
       "The class table '" + (folder / "dir.gpkg").string() + ":t' can't be written: it is not a plain file."},
      {(folder / "text.gpkg").string() + ":t", "The class table '" + (folder / "text.gpkg").string() +
                                                   ":t' can't be written: " + (folder / "text.gpkg").string() +
                                                   " is not a GeoPackage."},
      {(folder / "t.txt").string(), "The class table '" + (folder / "t.txt").string() +
                                        "' must be a file ending in .csv or a GeoPackage table as PATH.gpkg:TABLE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(ClassTableProblem(c.target, folder.string()), c.message);
  }
}

TEST(ClassTableTarget, TableMayNotReplaceTheResultLayerOrALayerTheRunReads) {
  TempDir dir;
  const std::string output = (dir.path() / "out.gpkg").string();
  const std::string input = (dir.path() / "in.gpkg").string();
  // Plain text will do here, and out.gpkg is not made at all: the clash is found from paths and
  // names, without a real database behind them.
  WriteFile(input, "read by the run");
  // The last member is the layer's name inside the file, which is what the table name is held
  // against; "Units" is the name shown in brackets in the message.
  const std::vector<engine::RunInput> inputs{{"Analysis Layer", "Units", {input}, "units"}};
  struct Case {
    std::string target, container;
    std::optional<std::string> message;
  };
  // A clash needs the same file and the same name, compared without regard to case: "Result" hits
  // the layer result, and "UNITS" hits units. The same name in other.gpkg is free, and so is a CSV
  // file, which has no table name to collide.
  const Case cases[] = {
      {output + ":Result", output,
       "The class table Result would replace the result layer result of " + output + ".\rChoose another table name."},
      {output + ":classes", output, std::nullopt},
      {output + ":result", "", std::nullopt},  // the result is a shapefile
      {(dir.path() / "other.gpkg").string() + ":result", output, std::nullopt},
      {input + ":UNITS", output,
       "The class table UNITS would replace the layer units of " + input +
           ", the Analysis Layer (Units) that this run reads.\rChoose another table name."},
      {input + ":classes", output, std::nullopt},
      {(dir.path() / "classes.csv").string(), output, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(ClassTableClash(c.target, c.container, "result", inputs), c.message);
  }
  // An input of that GeoPackage whose layer isn't known keeps every name.
  const std::vector<engine::RunInput> unknown{{"Development Scenario", "roads", {input}, ""}};
  // With the layer's name left empty, even the unrelated name "classes" is refused, and the
  // message falls back on the shown name, roads, for the layer that would be replaced.
  EXPECT_EQ(ClassTableClash(input + ":classes", output, "result", unknown),
            "The class table classes would replace the layer roads of " + input +
                ", the Development Scenario (roads) that this run reads.\rChoose another table name.");
}

}  // namespace
}  // namespace quaro::test
