/*
 * Carries out the list, show, export, import and merge actions on a coefficient store and turns
 * each outcome into an exit status. Actions that only read go through LoadStore, while ImportSet
 * and MergeSets go through OpenStore and keep its session until they return, so the lock covers
 * the read and the save. Results go to io.out and reasons for failure to io.err, which keeps the
 * output usable in a pipe.
 */
#include "coefficients_actions.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "coefficients/coefficient_store.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/store_session.h"
#include "coefficients/text_encoding.h"
#include "ui/console_prompts.h"
#include "util/error.h"
#include "util/number_text.h"

namespace quaro::cli {
namespace {

using coefficients::clsISLCDef;
using coefficients::clsISModelProperties;
using coefficients::clsLCClass;

// Kept apart from the general failure status 1, so that a script can tell a wrong set name from an
// unreadable store.
constexpr int kUnknownSet = 2;

// Reports a missing set itself, with the names that do exist, so a caller only has to return
// kUnknownSet on nullptr.
const clsISLCDef* FindSet(const clsISModelProperties& props, const std::string& name,
                          const std::filesystem::path& store, ConsoleStreams io) {
  const clsISLCDef* def = props.ISLCDefs().Find(name);
  if (!def)
    fmt::print(io.err, "quaro: no coefficient set named '{}' in '{}' (its sets: {})\n", name, store.string(),
               SetNames(props));
  return def;
}

// Width on a terminal: UTF-8 continuation bytes take no column.
std::size_t Columns(const std::string& text) {
  // A continuation byte has the top bits 10. "é" is the bytes C3 A9: C3 & C0 is C0 and counts, A9
  // & C0 is 80 and doesn't, which makes one column.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Text as wide as the column or wider comes back uncut; the early return also keeps width - used
// from wrapping below zero.
std::string PadRight(const std::string& text, std::size_t width) {
  std::size_t used = Columns(text);
  return used >= width ? text : text + std::string(width - used, ' ');
}

void PrintClassTable(const clsISLCDef& def, std::ostream& out) {
  std::vector<std::string> names;
  // Escaped before measuring, because the escaped form is what gets printed and may be longer than
  // the stored name.
  for (const clsLCClass& c : def.LCClasses()) names.push_back(coefficients::EscapeControlCharacters(c.LCName()));
  std::size_t nameWidth = Columns("ClassName");
  for (const std::string& name : names) nameWidth = std::max(nameWidth, Columns(name));
  fmt::print(out, "{:>10}  {}  {:>9}  {:>9}  {:>9}\n", "Value", PadRight("ClassName", nameWidth), "High", "Medium",
             "Low");
  std::size_t row = 0;
  for (const clsLCClass& c : def.LCClasses()) {
    // names was filled by the same loop over the same classes, so row keeps each name beside its
    // own coefficients.
    fmt::print(out, "{:>10}  {}  {:>9}  {:>9}  {:>9}\n", c.ID(), PadRight(names[row++], nameWidth),
               FormatSingle(c.LCHigh()), FormatSingle(c.LCMed()), FormatSingle(c.LCLow()));
  }
}

}  // namespace

std::string SetNames(const clsISModelProperties& props) {
  std::string names;
  for (const clsISLCDef& def : props.ISLCDefs())
    names += (names.empty() ? "'" : ", '") + coefficients::EscapeControlCharacters(def.LCType()) + "'";
  return names.empty() ? "none" : names;
}

bool LoadStore(const std::filesystem::path& store, clsISModelProperties& props, ConsoleStreams io) {
  if (coefficients::GetISModelProperties(props, store)) return true;
  fmt::print(io.err, "quaro: cannot read the coefficient store '{}'\n", store.string());
  return false;
}

std::optional<coefficients::StoreSession> OpenStore(const std::filesystem::path& store, clsISModelProperties& props,
                                                    ConsoleStreams io) {
  // The callback copies the path because the session is returned and outlives this call's
  // parameters. The copy of io still refers to the caller's streams, which must last as long as
  // the session.
  coefficients::StoreSession session(store, [store, io] {
    fmt::print(io.err,
               "quaro: the coefficient store '{}' was changed by another program while this command ran; "
               "nothing was saved, run the command again\n",
               store.string());
    return coefficients::StoreChangedChoice::Cancel;
  });
  // Held from the read to the rename: a change made meanwhile by another
  // command would be lost, so the other waits for this one.
  try {
    session.HoldLock();
  } catch (const Error& error) {
    fmt::print(io.err, "quaro: {}\n", error.description());
    return std::nullopt;
  }
  // The session goes to the caller together with its lock. On a failed load it ends here instead,
  // and other commands can go on.
  if (session.Load(props)) return session;
  fmt::print(io.err, "quaro: cannot read the coefficient store '{}'\n", store.string());
  return std::nullopt;
}

int ListSets(const std::filesystem::path& store, ConsoleStreams io) {
  clsISModelProperties props;
  if (!LoadStore(store, props, io)) return 1;
  for (const clsISLCDef& def : props.ISLCDefs())
    fmt::print(io.out, "{}\t{}\n", coefficients::EscapeControlCharacters(def.LCType()), def.LCClasses().Count());
  return 0;
}

int ShowSet(const std::filesystem::path& store, const std::string& name, ConsoleStreams io) {
  clsISModelProperties props;
  if (!LoadStore(store, props, io)) return 1;
  const clsISLCDef* def = FindSet(props, name, store, io);
  if (!def) return kUnknownSet;
  PrintClassTable(*def, io.out);
  return 0;
}

int ExportSet(const std::filesystem::path& store, const std::string& name, const std::filesystem::path& file,
              bool overwrite, ConsoleStreams io) {
  clsISModelProperties props;
  if (!LoadStore(store, props, io)) return 1;
  // Looked up before the file is checked, so an unknown set gives 2 even when the file exists as
  // well.
  if (!FindSet(props, name, store, io)) return kUnknownSet;
  if (!overwrite && std::filesystem::exists(file)) {
    fmt::print(io.err, "quaro: '{}' exists; pass --overwrite to replace it\n", file.string());
    return 1;
  }
  ui::ConsolePrompts prompts;
  return coefficients::ExportCoeffsToFile(prompts, props, name, file) ? 0 : 1;
}

int ImportSet(const std::filesystem::path& store, const std::filesystem::path& file, const std::string& name,
              ConsoleStreams io) {
  clsISModelProperties props;
  auto session = OpenStore(store, props, io);
  if (!session) return 1;
  // --name answers the input box; a name in use ends the import unless a terminal gives another.
  ui::ConsoleAnswers answers;
  answers.inputs.push_back(name);
  ui::ConsolePrompts prompts(std::move(answers));
  int before = props.ISLCDefs().Count();
  bool imported = coefficients::ImportCoeffsFromFile(prompts, props, file, *session, nullptr);
  if (imported) {
    // Relies on the import appending its set and on Item counting from 1: with 3 sets before, the
    // new one is Item(4).
    const coefficients::clsISLCDef& added = props.ISLCDefs().Item(before + 1);
    fmt::print(io.out, "{}\t{}\n", added.LCType(), added.LCClasses().Count());
  }
  return imported ? 0 : 1;
}

int MergeSets(const std::filesystem::path& store, const std::filesystem::path& file, ConsoleStreams io) {
  clsISModelProperties props;
  auto session = OpenStore(store, props, io);
  if (!session) return 1;
  ui::ConsolePrompts prompts;
  // Prints the name the merge passes for an added set, which can differ from the name in the file
  // when that was in use.
  bool merged = coefficients::MergeCoeffsFromFile(prompts, props, file, *session,
                                                  [&](const std::string& added) { fmt::print(io.out, "{}\n", added); });
  return merged ? 0 : 1;
}

}  // namespace quaro::cli
