// The coefficient store's reader: the XML set of each document class, and
// the store read from a file. A store that reads must write and read back
// to the same text; one that does not must leave the document as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "coefficients/coefficient_store.h"
#include "coefficients/islc_def.h"
#include "coefficients/islc_defs.h"
#include "coefficients/lc_class.h"
#include "coefficients/lc_classes.h"
#include "coefficients/model_properties.h"
#include "fuzz_support.h"
#include "util/error.h"

namespace {

using namespace quaro::coefficients;

// XML set may raise quaro::Error (a class without ID); anything else escapes.
template <class Object>
void SetXml(const std::string& text) {
  Object object;
  try {
    object.SetXML(text);
  } catch (const quaro::Error&) {
    return;
  }
  Object again;
  again.SetXML(object.XML());
  if (again.XML() != object.XML()) std::abort();
}

void ReadStoreFile(const std::uint8_t* data, std::size_t size) {
  const auto path = quaro::fuzz::ScratchFolder() / "isprops.xml";
  quaro::fuzz::WriteInput(path, data, size);
  clsISModelProperties props;
  props.ISLCDefs().Add(clsISLCDef{});
  const std::string before = props.XML();
  if (!GetISModelProperties(props, path)) {
    if (props.XML() != before) std::abort();
    return;
  }
  clsISModelProperties again;
  again.SetXML(props.XML());
  if (again.XML() != props.XML()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quaro::fuzz::SilenceReports();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SetXml<clsISModelProperties>(text);
  SetXml<clsISLCDefs>(text);
  SetXml<clsISLCDef>(text);
  SetXml<clsLCClasses>(text);
  SetXml<clsLCClass>(text);
  ReadStoreFile(data, size);
  return 0;
}
