/*
 * Adds the sets of another store file to the open document and saves the result. The file is read
 * into a document of its own and checked as a whole before the first set is copied, so a file that
 * can't be read or breaks a rule changes nothing. After that the sets are appended one by one,
 * renamed where a name is taken, and saved once at the end.
 */
#include "coefficients/coefficient_messages.h"
#include "coefficients/coefficient_store.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/set_rules.h"
#include "coefficients/store_session.h"
#include "coefficients/text_encoding.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/number_text.h"

namespace quaro::coefficients {
namespace {

namespace msg = messages;

// Why the loaded sets can't join the store, or the empty text.
std::string RuleBroken(const clsISModelProperties& loaded, const std::filesystem::path& path) {
  std::int32_t setPosition = 0;
  for (const clsISLCDef& def : loaded.ISLCDefs()) {
    // Counted from 1, as StoreLineOf is given it; class position 0 stands for the set itself.
    ++setPosition;
    std::optional<std::int32_t> control = FirstNameWithControlCharacter(def);
    // A control character takes precedence, so `repeated` is only filled when there is none and
    // one message names one problem.
    std::optional<RepeatedValue> repeated = control ? std::nullopt : FirstRepeatedValue(def.LCClasses());
    if (!control && !repeated) continue;
    auto line = [&](std::size_t classPosition) {
      return std::to_string(StoreLineOf(path, setPosition, static_cast<std::int32_t>(classPosition)));
    };
    std::string text = msg::kMergeRuleStart + EscapeControlCharacters(def.LCType()) + msg::kMergeRuleOnLine + line(0) + msg::kMergeRuleOf +
                       path.string();
    if (control && *control == 0) return text + msg::kMergeControlInSetName;
    if (control) return text + msg::kMergeControlInClassName + line(static_cast<std::size_t>(*control)) + msg::kMergeControlEnd;
    // `first` and `repeat` are indexes from 0 while `line` takes positions from 1: a value at
    // indexes 0 and 3 is reported with the lines of classes 1 and 4.
    return text + msg::kMergeRepeatedValue + FormatInteger(repeated->value) + msg::kMergeRepeatedLines +
           line(repeated->first + 1) + " and " + line(repeated->repeat + 1) + msg::kMergeRepeatedEnd;
  }
  return {};
}

}  // namespace

bool MergeCoeffsFromFile(ui::Prompts& prompts, clsISModelProperties& document, const std::filesystem::path& path,
                         StoreSession& store, const NewSetNameSink& onNewSet) {
  return Reporting({"MergeCoeffsFromFile", msg::kModule}, false, [&] {
    clsISModelProperties loaded;
    if (!GetISModelProperties(loaded, path)) {
      prompts.Message(msg::kMergeLoadFailed, msg::kStyleExclamationOkCancel);
      return false;
    }
    if (std::string broken = RuleBroken(loaded, path); !broken.empty()) {
      prompts.Message(broken, msg::kStyleExclamationOkCancel);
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
      // Called before the save, so the sink also hears of names whose save then fails or ends in a
      // reload.
      if (onNewSet) onNewSet(name);
    }
    StoreSave saved = store.Save(document);
    // A failed save is reported, but the sets appended above are not taken out of the document
    // here.
    if (saved == StoreSave::Failed)
      prompts.Message(msg::kSaveFailedStart + store.Path().string() + msg::kSaveFailedEnd, msg::kStyleCriticalOkCancel);
    // After a reload the merged sets are gone, and so are their new names.
    if (duplicateFound && saved != StoreSave::Reloaded) prompts.Message(msg::kMergeDuplicates, msg::kStyleInformationOk);
    // False therefore doesn't mean that the document is unchanged: it also covers a failed save
    // and a reload.
    return saved == StoreSave::Saved;
  });
}

}  // namespace quaro::coefficients
