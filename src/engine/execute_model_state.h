#pragma once

// What the run driver keeps for the span of one run; shared by the files
// that hold the driver's steps.

#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/class_table_stream.h"
#include "engine/cls_is_execute_model.h"
#include "engine/kept_tables.h"
#include "engine/key_texts.h"
#include "engine/output_staging.h"
#include "engine/run_record.h"
#include "engine/unit_extras.h"
#include "engine/unit_results.h"
#include "host/application.h"
#include "host/map.h"
#include "params/read_params.h"
#include "params/run_request.h"

namespace quaro::engine {

inline constexpr const char* kCompleteField = "Complete";

struct clsISExecuteModel::RunState {
  // First, so that it is removed after every dataset in it was let go.
  std::optional<OutputStaging> staging;

  host::IApplication* application = nullptr;
  host::IDocument* document = nullptr;
  host::MapPtr map;
  std::string workFolder;

  std::unique_ptr<clsReadParams> reader;
  RunRequest request;

  host::FeatureLayerPtr analysisLayer;
  std::string analysisFieldName;
  std::string chosenFieldName;
  std::string preDensityFieldName;
  // The fragments' name of the unit key when it differs from the analysis
  // field's (a density layer holding a field of that name); the dissolve
  // groups by it.
  std::string dissolveFieldName;
  // The unit key's name as the units' layer holds it, which the output keeps.
  std::string unitKeyName;

  host::RasterLayerPtr lcLayer;
  std::string imperviousPath;  // the grid the run measures; empty: none

  host::TablePtr areaTable;
  // A density run's pieces before they are summed back, kept for the
  // range, which adds them up as their impervious areas are.
  host::TablePtr densityPieces;
  // The GeoPackage that takes the result, its transaction open until the
  // result is put in place; before the output layer, so that the layer is
  // let go first and the transaction then rolls back.
  std::unique_ptr<host::IOutputContainer> container;
  // Another GeoPackage that takes the class table, committed just before
  // the output's.
  std::unique_ptr<host::IOutputContainer> classTableContainer;
  host::FeatureLayerPtr outputLayer;

  // Made ready before the output is written, which writes each unit once.
  UnitResults unitResults;
  // What the added outputs need (the options' fields, the class table),
  // and where a CSV class table is staged.
  UnitExtras extras;
  std::string classTableStaged;
  // The CSV class table, written while the dissolve writes the output
  // (after extras, which it reads).
  std::unique_ptr<ClassTableStream> classTableStream;
  // The extras' areas, made on a thread of their own while the dissolve
  // merges the units; ReadyExtras waits for them (after extras, which
  // the thread fills).
  std::future<void> extrasMade;
  std::once_flag extrasWaited;
  std::exception_ptr extrasFailure;
  // The extras once made; safe on several threads at once.
  const UnitExtras& ReadyExtras();
  std::unordered_set<std::string> incompleteKeys;
  // The units on no-data cells as the tabulation found them in its read of
  // the grid; nullopt when the host can't tell, and a search of its own runs.
  std::optional<std::unordered_set<std::string>> tabulatedTouches;
  // What writing the output told: the units' keys in the output's order
  // (the metadata report lists them) and the object ids of the "N" units.
  KeyTexts outputKeys;
  std::vector<std::int64_t> incompleteOids;

  // What the run record counts.
  RunCounts counts;
  // Per scenario row, in order: why the run went on without it; empty for
  // one it applied.
  std::vector<std::string> scenarioSkips;

  // The intermediate tables, when the run keeps them.
  KeptTables kept;
};

}  // namespace quaro::engine
