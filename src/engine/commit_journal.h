#pragma once

// The steps that put a staged result in place, in the order they are
// taken, as a journal in the staging folder. The journal is written whole
// before the first step, so that a commit cut short (a kill, a power cut)
// is completed by the next start on that output, each step taken once:
// a step already taken is found so and passed over.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/workspace.h"

namespace quaro::engine {

struct CommitStep {
  enum class Kind {
    Move,    // a staged file renamed over its final path
    Remove,  // a file of the old result that the new one lacks
    Tables,  // tables a GeoPackage holds under staged names, put in place
  };
  Kind kind = Kind::Move;
  std::string staged;  // Move: the file's name in the staging folder
  std::string path;    // Move, Remove: the final path; Tables: the GeoPackage
  std::vector<host::StagedTable> tables;
  bool operator==(const CommitStep&) const = default;
};

struct CommitPlan {
  std::vector<CommitStep> steps;
  // GeoPackages the run made: undoing the plan removes them when they hold
  // nothing else.
  std::vector<std::string> madeContainers;
  bool operator==(const CommitPlan&) const = default;
};

// The plan as the journal's text, and back; nullopt for a text that isn't
// a whole journal (one cut short while it was written).
std::string CommitPlanText(const CommitPlan& plan);
std::optional<CommitPlan> ParseCommitPlan(std::string_view text);

// A GeoPackage the run writes in, as it notes them before the journal exists.
struct OpenedContainer {
  std::string path;
  bool made = false;  // by the run
  bool operator==(const OpenedContainer&) const = default;
};
std::string OpenedContainersText(const std::vector<OpenedContainer>& containers);
// A line cut short by a kill names none.
std::vector<OpenedContainer> ParseOpenedContainers(std::string_view text);

// Takes the steps in order, stagingFolder (a descriptor) holding the
// staged files; beforeStep, when given, runs before each. Raises
// quaro::Error naming the file or GeoPackage when a step can't be taken.
void RollForward(const CommitPlan& plan, int stagingFolder, host::IWorkspaceFactory& factory,
                 const std::function<void()>& beforeStep = {});

// Undoes a plan that was never decided: the tables it staged go, and the
// GeoPackages it made when they hold nothing else. Raises as RollForward.
void RollBack(const CommitPlan& plan, host::IWorkspaceFactory& factory);

}  // namespace quaro::engine
