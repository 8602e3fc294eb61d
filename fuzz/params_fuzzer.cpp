// The analysis parameter file reader, on a file in a temp folder: any bytes
// read without a crash, the values read are there to ask for, and the typed
// request is made or refused with quaro::Error.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "params/read_params.h"
#include "ui/scripted_prompts.h"
#include "util/error.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quaro::fuzz::SilenceReports();
  std::filesystem::create_directories(quaro::fuzz::ScratchFolder() / "temp");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = quaro::fuzz::ScratchFolder();
  quaro::fuzz::WriteInput(folder / "temp" / "model_params.txt", data, size);
  quaro::ui::ScriptedPrompts prompts;
  quaro::clsReadParams reader(prompts);
  reader.ReadParameters(folder.string(), "model_params.txt");
  std::size_t seen = reader.AnalysisTheme().size() + reader.AnalysisFieldName().size() + reader.lcTheme().size() +
                     reader.LCUnits().size() + reader.PopulationDensity().size() + reader.PopDensityTheme().size() +
                     reader.PopDensityFldName().size() + reader.PopDensityHigh().size() +
                     reader.PopDensityLow().size() + reader.OutThemeName().size() + reader.SimpleValue("VIEW").size();
  for (const auto& dictionary : {reader.LandClasses(), reader.DevScenarios()}) {
    if (!dictionary) continue;
    for (const auto& key : dictionary->Keys()) {
      for (const auto& field : dictionary->Item(key)) seen += field.size();
    }
  }
  // The typed request of any content: either read or refused with an error.
  try {
    const quaro::RunRequest request = reader.Request();
    seen += request.classes.size() + request.scenarios.size();
  } catch (const quaro::Error&) {
  }
  reader.FlushParameters();
  // Reading every value is the point; the sanitizers check each access.
  static_cast<void>(seen);
  return 0;
}
