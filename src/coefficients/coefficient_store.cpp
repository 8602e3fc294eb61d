#include "coefficients/coefficient_store.h"

#include "coefficients/replace_file.h"
#include "coefficients/store_layout.h"
#include "errors/trap.h"
#include "ui/list_control.h"

namespace quaro::coefficients {
namespace {
constexpr const char* kModule = "basUtil";
}

std::filesystem::path StorePath(const std::filesystem::path& installationFolder) {
  return installationFolder / kStoreRelativePath;
}

bool GetISModelProperties(clsISModelProperties& props, const std::filesystem::path& path) {
  return Reporting({"GetISModelProperties", kModule}, false, [&] {
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) return false;
    props.LoadNode(document.document_element());
    return true;
  });
}

bool PutISModelProperties(const clsISModelProperties& props, const std::filesystem::path& storePath) {
  return Reporting({"PutISModelProperties", kModule}, false, [&] {
    ReplaceFileContent(storePath, LayOutStore(props.XML()));
    return true;
  });
}

void LoadLCTypeCombobox(ui::IListControl& list, const clsISModelProperties& props) {
  Reporting({"LoadLCTypeCombobox", kModule}, [&] {
    list.Clear();
    for (const clsISLCDef& def : props.ISLCDefs()) list.AddItem(def.LCType(), 0);
  });
}

}  // namespace quaro::coefficients
