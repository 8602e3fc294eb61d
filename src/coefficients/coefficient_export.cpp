#include "coefficients/coefficient_messages.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/replace_file.h"
#include "coefficients/text_encoding.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/csv_text.h"
#include "util/number_text.h"

namespace quaro::coefficients {
namespace {

namespace msg = messages;

// Why the class can't go into a text file that imports again, or the empty text.
std::string NameProblem(const clsLCClass& lcClass) {
  if (!HoldsControlCharacter(lcClass.LCName())) return {};
  return msg::kExportNameStart + EscapeControlCharacters(lcClass.LCName()) + msg::kExportNameValue +
         FormatInteger(lcClass.ID()) + msg::kExportNameControl;
}

}  // namespace

std::string CoefficientTextLine(const clsLCClass& lcClass) {
  std::string line = FormatInteger(lcClass.ID()) + ",";
  AppendCsvField(line, lcClass.LCName());
  return line + "," + FormatSingle(lcClass.LCHigh()) + "," + FormatSingle(lcClass.LCMed()) + "," +
         FormatSingle(lcClass.LCLow());
}

bool ExportCoeffsToFile(ui::Prompts& prompts, const clsISModelProperties& document, const std::string& setName,
                        const std::filesystem::path& path) {
  return Reporting({"ExportCoeffsToFile", msg::kModule}, false, [&] {
    std::string text = std::string(msg::kTextHeader) + "\r\n";
    if (const clsISLCDef* def = document.ISLCDefs().Find(setName)) {
      for (const clsLCClass& lcClass : def->LCClasses()) {
        if (std::string problem = NameProblem(lcClass); !problem.empty()) {
          prompts.Message(problem, msg::kStyleExclamationOk);
          return false;
        }
        text += CoefficientTextLine(lcClass) + "\r\n";
      }
    }
    // Written beside the old file and renamed over it: a full disk leaves the old file whole.
    ReplaceFileContent(path, text);
    return true;
  });
}

}  // namespace quaro::coefficients
