/*
 * Turns the parsed `quaro run` command into what the run record keeps of it. CommandLineInvocation
 * flattens the CLI11 options into records and then builds the rerun arguments from those records,
 * not from CLI11 again. On the way, the values of input options pass through a table of rewriters
 * that make their file part absolute; text a rewriter can't parse stays as typed.
 */
#include "run_invocation.h"

#include <filesystem>
#include <map>

#include "host/gdal/gdal_data_source.h"
#include "run_options.h"

namespace quaro::cli {

namespace fs = std::filesystem;

namespace {

// The file needn't exist: in /w/x, "../a/./b.tif" becomes "/w/a/b.tif". When no absolute path can
// be formed, the text comes back unchanged.
std::string Absolute(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

// FILE[:LAYER] with FILE absolute.
std::string AbsoluteSource(const std::string& text) {
  // The layer is split off first so that only the file is normalized, and a source without a layer
  // gains no trailing colon.
  const host::gdal::DataSource source = host::gdal::ParseDataSource(text);
  return Absolute(source.path) + (source.layerName.empty() ? "" : ":" + source.layerName);
}

// In /w, "new.shp=21" becomes "/w/new.shp=21".
std::string AbsoluteScenario(const std::string& text) {
  const std::optional<ScenarioOption> scenario = ParseScenario(text);
  return scenario ? AbsoluteSource(scenario->source) + "=" + scenario->className : text;
}

// Only the table is a path; both key fields are copied as they are.
std::string AbsoluteJoin(const std::string& text) {
  const std::optional<JoinOption> join = ParseJoin(text);
  return join ? Absolute(join->table) + ":" + join->tableKey + "=" + join->layerKey : text;
}

// The options that name files the run reads.
using Rewrite = std::string (*)(const std::string&);
// An option missing from this table reaches the rerun as typed, so a relative path in it depends
// on the rerun's working directory.
const std::map<std::string, Rewrite>& InputRewrites() {
  static const std::map<std::string, Rewrite> rewrites{{"--analysis", AbsoluteSource},
                                                       {"--landcover", AbsoluteSource},
                                                       {"--density", AbsoluteSource},
                                                       {"--scenario", AbsoluteScenario},
                                                       {"--join", AbsoluteJoin},
                                                       {"--impervious", AbsoluteSource}};
  return rewrites;
}

constexpr const char* kInstallDir = "--install-dir";

}  // namespace

std::vector<engine::RecordOption> ParsedOptions(const CLI::App& run) {
  std::vector<engine::RecordOption> options;
  for (const CLI::Option* option : run.get_options()) {
    if (option == run.get_help_ptr() || option->get_name().empty()) continue;
    engine::RecordOption recorded;
    recorded.name = option->get_name();
    // An option that is neither a flag nor able to take more than one item keeps the default kind
    // of a new record.
    if (option->get_expected_max() == 0) {
      recorded.kind = engine::RecordOption::Kind::Flag;
    } else if (option->get_items_expected_max() > 1) {
      recorded.kind = engine::RecordOption::Kind::List;
    }
    recorded.given = option->count() > 0;
    // For a flag, `given` says it all; its results would only hold CLI11's text for "true".
    if (recorded.kind != engine::RecordOption::Kind::Flag) recorded.values = option->results();
    options.push_back(std::move(recorded));
  }
  return options;
}

std::vector<std::string> RerunArguments(const std::vector<engine::RecordOption>& options,
                                        const Installation& installation) {
  std::vector<std::string> arguments{"run"};
  for (const engine::RecordOption& option : options) {
    // The folder is left out here because the end of this function adds the one actually found, so
    // it can't appear twice.
    if (!option.given || option.name == kInstallDir) continue;
    if (option.kind == engine::RecordOption::Kind::Flag) {
      arguments.push_back(option.name);
      continue;
    }
    const auto rewrite = InputRewrites().find(option.name);
    // The name is repeated before each value: two scenarios give "--scenario A=1 --scenario B=2".
    for (const std::string& value : option.values) {
      arguments.push_back(option.name);
      arguments.push_back(rewrite == InputRewrites().end() ? value : rewrite->second(value));
    }
  }
  if (installation.kind == InstallationKind::Private) {
    arguments.push_back(kInstallDir);
    arguments.push_back(Absolute(installation.folder.string()));
  }
  return arguments;
}

engine::RunInvocation CommandLineInvocation(const CLI::App& run, const GlobalOptions& globals) {
  engine::RunInvocation invocation;
  invocation.host = "quaro run";
  invocation.started = std::chrono::system_clock::now();
  invocation.commandLine = globals.arguments;
  invocation.options = ParsedOptions(run);
  // Reads the options recorded just above, so they must be filled in first.
  invocation.rerun = RerunArguments(invocation.options, FindInstallation(globals));
  return invocation;
}

}  // namespace quaro::cli
