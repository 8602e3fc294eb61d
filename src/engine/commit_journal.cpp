/*
 * Turns a commit plan into journal text and back, and carries the plan out or drops what it
 * staged. The journal has one tab-separated line per step between a header and an "end" line, and
 * is read back whole or not at all. RollForward takes the steps in plan order and accepts moves
 * and removals that are already done, so an interrupted run can go over them again. RollBack deals
 * only with staged tables and the containers the plan lists as made. The list of opened containers
 * is a separate text without header or end, read line by line.
 */
#include "engine/commit_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "util/error.h"

namespace quaro::engine {

namespace {

constexpr std::string_view kHeader = "quaro commit 1";
constexpr std::string_view kEnd = "end";

// A field of a line: the separators and "%" as %XX, so that any path holds.
std::string Escaped(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      out += '%';
      // High half first: "%" is 0x25 and becomes "%25", a tab becomes "%09".
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    int value = 0;
    // Both digits must be present and in upper case, as Escaped writes them; "%2" at the end of a
    // text is refused.
    for (std::size_t k = i + 1; k <= i + 2; ++k) {
      if (k >= text.size()) return std::nullopt;
      const char c = text[k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    out += static_cast<char>(value);
    // Together with the loop's own step this passes the "%" and its two digits.
    i += 2;
  }
  return out;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Gives one part more than there are separators: "a\n" yields "a" and an empty part, and an
  // empty text yields one empty part. Both parsers count on that last part.
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::optional<std::vector<std::string>> Fields(std::string_view line) {
  std::vector<std::string> fields;
  // The line is split before it is unescaped; the other way round, a tab inside a path would count
  // as a separator.
  for (std::string_view part : Split(line, '\t')) {
    std::optional<std::string> field = Unescaped(part);
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
  }
  return fields;
}

[[noreturn]] void CannotMove(const std::string& path, int number) {
  throw Error(number == ENOSPC ? errc::kDiskFull : errc::kPathFileAccess, kErrorSource,
              "The result could not be put in place (" + path + ": " + std::strerror(number) + ")");
}

}  // namespace

std::string CommitPlanText(const CommitPlan& plan) {
  std::string text = std::string(kHeader) + "\n";
  for (const CommitStep& step : plan.steps) {
    switch (step.kind) {
      case CommitStep::Kind::Move:
        text += "move\t" + Escaped(step.staged) + "\t" + Escaped(step.path) + "\n";
        break;
      case CommitStep::Kind::Remove:
        text += "remove\t" + Escaped(step.path) + "\n";
        break;
      case CommitStep::Kind::Tables:
        text += "tables\t" + Escaped(step.path);
        for (const host::StagedTable& table : step.tables)
          text += "\t" + Escaped(table.staged) + "\t" + Escaped(table.final);
        text += "\n";
        break;
    }
  }
  for (const std::string& made : plan.madeContainers) text += "made\t" + Escaped(made) + "\n";
  // "end" comes last, so a text cut short lacks it or its line break and ParseCommitPlan refuses
  // it.
  return text + std::string(kEnd) + "\n";
}

std::optional<CommitPlan> ParseCommitPlan(std::string_view text) {
  std::vector<std::string_view> lines = Split(text, '\n');
  // A whole journal: the header, its lines, "end" and the final line break.
  if (lines.size() < 3 || lines.front() != kHeader || !lines.back().empty() || lines[lines.size() - 2] != kEnd)
    return std::nullopt;
  CommitPlan plan;
  // Leaves out the header, "end" and the empty last part: of five parts, only 1 and 2 are read.
  for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
    std::optional<std::vector<std::string>> fields = Fields(lines[i]);
    if (!fields || fields->empty()) return std::nullopt;
    const std::string& verb = fields->front();
    CommitStep step;
    if (verb == "move" && fields->size() == 3) {
      step.kind = CommitStep::Kind::Move;
      step.staged = (*fields)[1];
      step.path = (*fields)[2];
    } else if (verb == "remove" && fields->size() == 2) {
      step.kind = CommitStep::Kind::Remove;
      step.path = (*fields)[1];
    } else if (verb == "tables" && fields->size() >= 2 && fields->size() % 2 == 0) {
      step.kind = CommitStep::Kind::Tables;
      step.path = (*fields)[1];
      // The verb and path make two fields and each table adds two, so with the even count checked
      // above f + 1 stays in range; six fields give two tables.
      for (std::size_t f = 2; f < fields->size(); f += 2) step.tables.push_back({(*fields)[f], (*fields)[f + 1]});
    } else if (verb == "made" && fields->size() == 2) {
      // A made container is no step, so the line must not reach the push below.
      plan.madeContainers.push_back((*fields)[1]);
      continue;
    } else {
      // One unknown verb or wrong field count refuses the whole plan, so that no part of it is
      // carried out alone.
      return std::nullopt;
    }
    plan.steps.push_back(std::move(step));
  }
  return plan;
}

std::string OpenedContainersText(const std::vector<OpenedContainer>& containers) {
  std::string text;
  for (const OpenedContainer& container : containers)
    text += std::string(container.made ? "made" : "open") + "\t" + Escaped(container.path) + "\n";
  return text;
}

std::vector<OpenedContainer> ParseOpenedContainers(std::string_view text) {
  std::vector<OpenedContainer> containers;
  std::vector<std::string_view> lines = Split(text, '\n');
  // The last part is a line cut short by a kill, or nothing.
  lines.pop_back();
  for (std::string_view line : lines) {
    std::optional<std::vector<std::string>> fields = Fields(line);
    // Unlike in a commit plan, a line that does not parse is skipped and the others still count.
    if (!fields || fields->size() != 2 || (*fields)[1].empty()) continue;
    if ((*fields)[0] == "made" || (*fields)[0] == "open") containers.push_back({(*fields)[1], (*fields)[0] == "made"});
  }
  return containers;
}

void RollForward(const CommitPlan& plan, int stagingFolder, host::IWorkspaceFactory& factory,
                 const std::function<void()>& beforeStep) {
  for (const CommitStep& step : plan.steps) {
    if (beforeStep) beforeStep();
    switch (step.kind) {
      case CommitStep::Kind::Move:
        // The staged name is resolved against the open staging folder, the target against the
        // working directory unless it is absolute. An existing file at the target is replaced.
        if (::renameat(stagingFolder, step.staged.c_str(), AT_FDCWD, step.path.c_str()) != 0) {
          // Kept at once, because the faccessat call below can overwrite errno. ENOENT alone does
          // not prove the move was done: a missing target folder gives it too, but then the staged
          // file is still there and the error is raised.
          const int number = errno;
          // Gone from the staging folder: moved already.
          if (number == ENOENT && ::faccessat(stagingFolder, step.staged.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0)
            break;
          CannotMove(step.path, number);
        }
        break;
      case CommitStep::Kind::Remove:
        // A file that is already gone counts as removed.
        if (::unlink(step.path.c_str()) != 0 && errno != ENOENT) CannotMove(step.path, errno);
        break;
      case CommitStep::Kind::Tables:
        factory.PutStagedTablesInPlace(step.path, step.tables);
        break;
    }
  }
}

void RollBack(const CommitPlan& plan, host::IWorkspaceFactory& factory) {
  auto made = [&](const std::string& path) {
    for (const std::string& container : plan.madeContainers)
      if (container == path) return true;
    return false;
  };
  // Containers handled through a Tables step; the last loop uses this to avoid dropping them a
  // second time.
  std::vector<std::string> dropped;
  for (const CommitStep& step : plan.steps) {
    // Move and Remove steps are passed over; their files are not touched here.
    if (step.kind != CommitStep::Kind::Tables) continue;
    std::vector<std::string> staged;
    for (const host::StagedTable& table : step.tables) staged.push_back(table.staged);
    factory.DropStagedTables(step.path, staged, made(step.path));
    dropped.push_back(step.path);
  }
  for (const std::string& container : plan.madeContainers) {
    bool done = false;
    for (const std::string& path : dropped) done = done || path == container;
    // A container that was made but has no Tables step is still dropped, with no staged tables to
    // name.
    if (!done) factory.DropStagedTables(container, {}, true);
  }
}

}  // namespace quaro::engine
