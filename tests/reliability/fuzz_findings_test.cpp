// Inputs the fuzz harnesses found, kept as regression tests: each broke an
// invariant that a harness checks (what the store reads back is what the
// document holds; a refused input changes nothing).

#include <gtest/gtest.h>

#include <string>

#include "coefficients/coefficient_store.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/islc_def.h"
#include "coefficients/lc_class.h"
#include "coefficients/model_properties.h"
#include "coefficients/store_session.h"
#include "errors/error_handling.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::test {
namespace {

using namespace coefficients;
using namespace std::string_literals;

// A class name the store can't keep as it is: a NUL cut it short, a CR came
// back as a line feed; the import claimed success either way.
TEST(FuzzFindings, ImportRefusesClassNamesTheStoreCannotKeep) {
  struct Case {
    const char* what;
    std::string record;
  } cases[] = {
      {"NUL", "11,Open \0\0Water,0,0,0\n21,Dev,19.5,10,5\n"s},
      {"CR", "11,Ope\r Water\xd2,0,0,.9\n21,D\xe9velopp\xe9,19.5,10,5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    clsLCClass one;
    one.SetID(1);
    one.SetLCName("one");
    clsISLCDef existing;
    existing.SetLCType("Existing");
    existing.LCClasses().Add(one);
    clsISModelProperties props;
    props.ISLCDefs().Add(existing);
    ASSERT_TRUE(PutISModelProperties(props, dir / "isprops.xml"));
    const std::string storeBefore = ReadFile(dir / "isprops.xml");
    const std::string documentBefore = props.XML();
    WriteFile(dir / "in.csv", c.record);

    ui::ScriptedPrompts prompts;
    prompts.InputWith("Imported");
    StoreSession store(dir / "isprops.xml");
    EXPECT_FALSE(ImportCoeffsFromFile(prompts, props, dir / "in.csv", store, nullptr));
    ASSERT_EQ(prompts.Messages().size(), 1u) << prompts.Describe();
    EXPECT_EQ(prompts.Messages()[0].title, "Coefficient Import Unsuccessful");
    EXPECT_NE(prompts.Messages()[0].text.find("A class name can't hold a control character other than tab."),
              std::string::npos)
        << prompts.Messages()[0].text;
    EXPECT_EQ(props.XML(), documentBefore);
    EXPECT_EQ(ReadFile(dir / "isprops.xml"), storeBefore);
  }
}

}  // namespace
}  // namespace quaro::test
