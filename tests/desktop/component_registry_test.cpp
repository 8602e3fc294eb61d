/*
 * Checks that a component registry lives in its JSON file and not just in memory. The first two
 * tests make changes through one registry object and then open the same path with a second one, so
 * their final assertions are about what was stored. The last test starts from a broken file
 * instead. Each test has its own TempDir, so none depends on another's entries.
 */
#include <gtest/gtest.h>

#include "component_registry.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::test {
namespace {

host::ComponentClass Class(const char* clsid, const char* progId, std::vector<std::string> interfaces) {
  host::ComponentClass entry;
  entry.clsid = clsid;
  entry.progId = progId;
  entry.interfaces = std::move(interfaces);
  return entry;
}

TEST(ComponentRegistry, WhatIsRegisteredIsReadBackFromTheFileAndFoundWithoutRegardToCase) {
  TempDir dir;
  // Nothing in this test creates "sub", so the registry has to cope with a missing folder as well
  // as a missing file.
  const QString path = QString::fromStdString((dir / "sub" / "components.json").string());
  {
    desktop::ComponentRegistry registry(path);
    EXPECT_TRUE(registry.IsEmpty());
    registry.RegisterClass(Class("AB-1", "lib.clsMenu", {"IMenuDef", "IRootLevelMenu"}), "/a/lib.so");
    registry.RegisterClass(Class("cd-2", "lib.clsCommand", {"ICommand"}), "/a/lib.so");
    registry.RegisterTypeLibrary({"lib", "ef-3", "7.0", 0x409}, "/a/lib.so");
    // Registered again from elsewhere: the entry is replaced, not doubled.
    registry.RegisterClass(Class("ab-1", "lib.clsMenu", {"IMenuDef", "IRootLevelMenu"}), "/b/lib.so");
  }
  const desktop::ComponentRegistry reread(path);
  // Three class registrations leave two entries, because "AB-1" and "ab-1" count as one clsid.
  ASSERT_EQ(reread.Classes().size(), 2u);
  // Find takes a progId, as here, or a clsid, as with "CD-2" below; both are given in a different
  // case from the registered one.
  const auto menu = reread.Find("LIB.CLSMENU");
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->libraryPath, "/b/lib.so");
  EXPECT_TRUE(menu->Implements("IRootLevelMenu"));
  EXPECT_TRUE(reread.Find("CD-2"));
  EXPECT_FALSE(reread.Find("lib.clsOther"));
  ASSERT_EQ(reread.ClassesImplementing("ICommand").size(), 1u);
  EXPECT_EQ(reread.ClassesImplementing("ICommand")[0].componentClass.progId, "lib.clsCommand");
  ASSERT_EQ(reread.TypeLibraries().size(), 1u);
  EXPECT_EQ(reread.TypeLibraries()[0].library.locale, 0x409);
}

TEST(ComponentRegistry, UnregisteringRemovesOnlyThatClass) {
  TempDir dir;
  const QString path = QString::fromStdString((dir / "components.json").string());
  desktop::ComponentRegistry registry(path);
  registry.RegisterClass(Class("ab-1", "lib.a", {}), "/lib.so");
  registry.RegisterClass(Class("cd-2", "lib.b", {}), "/lib.so");
  registry.RegisterTypeLibrary({"lib", "ef-3", "7.0", 0}, "/lib.so");
  registry.UnregisterClass("AB-1");
  registry.UnregisterTypeLibrary("EF-3");
  // The first registry is still alive here, so a change must be in the file by the time the call
  // that made it returns, not when the object is destroyed.
  const desktop::ComponentRegistry reread(path);
  ASSERT_EQ(reread.Classes().size(), 1u);
  EXPECT_EQ(reread.Classes()[0].componentClass.progId, "lib.b");
  EXPECT_TRUE(reread.TypeLibraries().empty());
}

TEST(ComponentRegistry, AFileThatIsNotJsonIsAnErrorAndStaysAsItWas) {
  TempDir dir;
  const auto path = dir / "components.json";
  WriteFile(path, "[1, 2");
  EXPECT_THROW(desktop::ComponentRegistry(QString::fromStdString(path.string())), Error);
  EXPECT_EQ(ReadFile(path), "[1, 2");
}

}  // namespace
}  // namespace quaro::test
