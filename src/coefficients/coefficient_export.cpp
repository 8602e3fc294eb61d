#include <fstream>

#include "coefficients/coefficient_messages.h"
#include "coefficients/coefficient_text.h"
#include "errors/trap.h"
#include "util/number_text.h"

namespace quaro::coefficients {

std::string CoefficientTextLine(const clsLCClass& lcClass) {
  return FormatInteger(lcClass.ID()) + "," + lcClass.LCName() + "," + FormatSingle(lcClass.LCHigh()) + "," +
         FormatSingle(lcClass.LCMed()) + "," + FormatSingle(lcClass.LCLow());
}

bool ExportCoeffsToFile(const clsISModelProperties& document, const std::string& setName,
                        const std::filesystem::path& path) {
  return Reporting({"ExportCoeffsToFile", messages::kModule}, false, [&] {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw Error(errc::kPathFileAccess, kErrorSource, "Cannot create '" + path.string() + "'");
    out << messages::kTextHeader << "\r\n";
    if (const clsISLCDef* def = document.ISLCDefs().Find(setName)) {
      for (const clsLCClass& lcClass : def->LCClasses()) out << CoefficientTextLine(lcClass) << "\r\n";
    }
    out.close();
    if (!out) throw Error(errc::kPathFileAccess, kErrorSource, "Cannot write '" + path.string() + "'");
    return true;
  });
}

}  // namespace quaro::coefficients
