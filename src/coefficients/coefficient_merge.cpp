#include "coefficients/coefficient_messages.h"
#include "coefficients/coefficient_store.h"
#include "coefficients/coefficient_text.h"
#include "errors/trap.h"
#include "ui/prompts.h"

namespace quaro::coefficients {

bool MergeCoeffsFromFile(ui::Prompts& prompts, clsISModelProperties& document, const std::filesystem::path& path,
                         const std::filesystem::path& storePath, const NewSetNameSink& onNewSet) {
  namespace msg = messages;
  return Reporting({"MergeCoeffsFromFile", msg::kModule}, false, [&] {
    clsISModelProperties loaded;
    if (!GetISModelProperties(loaded, path)) {
      prompts.Message(msg::kMergeLoadFailed, msg::kStyleExclamationOkCancel);
      return false;
    }
    bool duplicateFound = false;
    for (const clsISLCDef& incoming : loaded.ISLCDefs()) {
      // Sets appended earlier in this merge count; the new name is not tested again.
      std::string name = incoming.LCType();
      if (document.ISLCDefs().Find(name) != nullptr) {
        name += "2";
        duplicateFound = true;
      }
      clsISLCDef copy = incoming;
      copy.SetLCType(name);
      document.ISLCDefs().Add(std::move(copy));
      if (onNewSet) onNewSet(name);
    }
    bool saved = PutISModelProperties(document, storePath);
    if (!saved) prompts.Message(msg::kSaveFailedStart + storePath.string() + msg::kSaveFailedEnd, msg::kStyleCriticalOkCancel);
    if (duplicateFound) prompts.Message(msg::kMergeDuplicates, msg::kStyleInformationOk);
    return saved;
  });
}

}  // namespace quaro::coefficients
