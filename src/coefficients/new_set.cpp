/*
 * Adds a set to the document and writes the store at once. Both refusals come before the document
 * is touched; after them the order is add, tell onNewSet, save. A save that fails doesn't take the
 * set out of the document again.
 */
#include "coefficients/new_set.h"

#include <cstdint>
#include <optional>
#include <string>

#include "coefficients/coefficient_messages.h"
#include "coefficients/set_rules.h"
#include "coefficients/store_session.h"
#include "ui/prompts.h"

namespace quaro::coefficients {

namespace msg = messages;

bool AddNewSet(ui::Prompts& prompts, clsISModelProperties& document, clsISLCDef set, StoreSession& store,
               const NewSetNameSink& onNewSet, const std::string& failedTitle) {
  if (document.ISLCDefs().Find(set.LCType()) != nullptr) {
    prompts.Message(msg::kNameNotUnique, msg::kStyleExclamationOk, failedTitle);
    return false;
  }
  if (std::optional<std::int32_t> position = FirstNameWithControlCharacter(set)) {
    prompts.Message(*position == 0 ? std::string(msg::kNameWithControlCharacter)
                                   : "The name of class " + std::to_string(set.LCClasses().Item(*position).ID()) +
                                         " holds a control character, which the store can't carry.",
                    msg::kStyleExclamationOk, failedTitle);
    return false;
  }
  // Taken before the move below, which may leave set without its name.
  const std::string name = set.LCType();
  document.ISLCDefs().Add(std::move(set));
  if (onNewSet) onNewSet(name);
  StoreSave saved = store.Save(document);
  if (saved == StoreSave::Failed)
    prompts.Message(msg::kSaveFailedStart + store.Path().string() + msg::kSaveFailedEnd, msg::kStyleCriticalOkCancel,
                    failedTitle);
  // Changed and Reloaded also give false, without a message from here; after Reloaded the document
  // holds what was read from the store.
  return saved == StoreSave::Saved;
}

}  // namespace quaro::coefficients
