// The coefficient text import, its name prompt scripted: a file that
// imports adds exactly one set and writes a store that reads back; one that
// does not leaves the document and the store as they were.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "coefficients/coefficient_store.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/islc_def.h"
#include "coefficients/lc_class.h"
#include "coefficients/model_properties.h"
#include "coefficients/store_session.h"
#include "fuzz_support.h"
#include "ui/scripted_prompts.h"

namespace {

using namespace quaro::coefficients;

clsISModelProperties ExistingDocument() {
  clsLCClass one;
  one.SetID(1);
  one.SetLCName("one");
  one.SetLCHigh(1);
  clsISLCDef set;
  set.SetLCType("Existing");
  set.LCClasses().Add(one);
  clsISModelProperties props;
  props.ISLCDefs().Add(set);
  return props;
}

// The store keeps names without their outer XML blanks, by design: the
// document compared with what the store reads back is trimmed alike.
clsISModelProperties TrimmedNames(clsISModelProperties props) {
  auto trim = [](const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(blanks) - first + 1);
  };
  for (clsISLCDef& set : props.ISLCDefs()) {
    for (clsLCClass& lcClass : set.LCClasses()) lcClass.SetLCName(trim(lcClass.LCName()));
  }
  return props;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quaro::fuzz::SilenceReports();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = quaro::fuzz::ScratchFolder();
  const auto input = folder / "in.csv";
  const auto store = folder / "isprops.xml";
  quaro::fuzz::WriteInput(input, data, size);
  clsISModelProperties props = ExistingDocument();
  if (!PutISModelProperties(props, store)) std::abort();
  const std::string before = props.XML();

  quaro::ui::ScriptedPrompts prompts;
  prompts.InputWith("Imported");
  int announced = 0;
  StoreSession session(store);
  const bool imported = ImportCoeffsFromFile(prompts, props, input, session, [&](const std::string&) { ++announced; });

  clsISModelProperties stored;
  if (!GetISModelProperties(stored, store)) std::abort();
  if (imported) {
    if (props.ISLCDefs().Count() != 2 || announced != 1 || stored.XML() != TrimmedNames(props).XML()) std::abort();
  } else if (props.XML() != before || stored.XML() != before || announced != 0) {
    std::abort();
  }
  return 0;
}
