#pragma once

// The last step of every way a new set comes into the store (import,
// calibration): the set joins the document and the store is written
// through its session. A name in use or a name with a control character
// is refused with a message and the document stays as it was.

#include <string>

#include "coefficients/coefficient_text.h"
#include "coefficients/islc_def.h"
#include "coefficients/model_properties.h"

namespace quaro::coefficients {

class StoreSession;

// Returns true when the set was added and the store written. failedTitle
// is the title of the messages shown on a refusal or a failed save.
bool AddNewSet(ui::Prompts& prompts, clsISModelProperties& document, clsISLCDef set, StoreSession& store,
               const NewSetNameSink& onNewSet, const std::string& failedTitle);

}  // namespace quaro::coefficients
