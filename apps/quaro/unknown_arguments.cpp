/*
 * Reads the words of a command line against the declared CLI11 commands and stops at the first one
 * they don't know. A cursor starts at the root command and moves down with each subcommand named;
 * options are looked up from there upwards. The values an option takes are skipped, so they aren't
 * mistaken for commands or options. The App itself is not changed.
 */
#include "unknown_arguments.h"

#include <algorithm>

namespace quaro::cli {

namespace {

// "-q", "--out", "--out=x", "-ox"; not "-", "--" nor a negative number.
bool IsOptionWord(const std::string& word) {
  if (word.size() < 2 || word[0] != '-') return false;
  if (word[1] == '-') return word.size() > 2;
  // "-5" and "-.5" are left to be values.
  return !(word[1] >= '0' && word[1] <= '9') && word[1] != '.';
}

std::vector<const CLI::App*> Subcommands(const CLI::App& app) {
  // CLI11 keeps option groups as subcommands without a name; they can't be typed, so they are left
  // out.
  return app.get_subcommands([](const CLI::App* sub) { return !sub->get_name().empty(); });
}

const CLI::App* Subcommand(const CLI::App& app, const std::string& word) {
  for (const CLI::App* sub : Subcommands(app))
    if (sub->check_name(word)) return sub;
  return nullptr;
}

// The option in the command or, as far as they let it fall through, in the
// commands above it.
const CLI::Option* FindOption(const CLI::App* app, const std::string& name) {
  // The climb ends at the first command that doesn't let options fall through.
  for (; app != nullptr; app = app->get_fallthrough() ? app->get_parent() : nullptr)
    if (const CLI::Option* option = app->get_option_no_throw(name)) return option;
  return nullptr;
}

std::string CommandName(const CLI::App* app) {
  std::string name = app->get_name();
  for (const CLI::App* parent = app->get_parent(); parent != nullptr; parent = parent->get_parent())
    name = parent->get_name() + " " + name;
  return name;
}

std::string CommandList(const CLI::App& app) {
  std::string list;
  for (const CLI::App* sub : Subcommands(app)) list += (list.empty() ? "" : ", ") + sub->get_name();
  return list;
}

}  // namespace

std::optional<std::string> UnknownArgument(const CLI::App& app, const std::vector<std::string>& arguments) {
  const CLI::App* command = &app;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // Everything after "--" is positional, so nothing is left to check.
    if (word == "--") return std::nullopt;
    if (!IsOptionWord(word)) {
      if (const CLI::App* sub = Subcommand(*command, word)) {
        command = sub;
      } else if (command->get_require_subcommand_min() > 0 && !Subcommands(*command).empty()) {
        // Only where a subcommand is required; elsewhere the word passes as a positional.
        return CommandName(command) + ": unknown command '" + word + "' (commands: " + CommandList(*command) + ")";
      }
      continue;
    }
    const bool isLong = word[1] == '-';
    // "--out=x" is looked up as "--out", "-ox" as "-o".
    const std::string name = isLong ? word.substr(0, word.find('=')) : word.substr(0, 2);
    const CLI::Option* option = FindOption(command, name);
    if (option == nullptr) return CommandName(command) + ": unknown option '" + name + "'";
    // Its values: as many as it needs, then, for a repeatable one, up to the
    // next option or command, as CLI11 takes them.
    const bool joined = isLong ? name.size() < word.size() : word.size() > 2;
    if (option->get_items_expected_max() == 0) {
      // Flags given together ("-qy") are each known or not.
      for (std::size_t k = 2; !isLong && k < word.size(); ++k)
        if (!FindOption(command, std::string{'-', word[k]}))
          return CommandName(command) + ": unknown option '-" + std::string(1, word[k]) + "'";
      continue;
    }
    // Values still owed to the option; one joined to it, as in "--out=x", is already paid.
    int needed = std::min(option->get_type_size_min(), option->get_items_expected_min()) - (joined ? 1 : 0);
    // So large a maximum means no limit. Unless extra arguments are allowed, each use of such an
    // option then takes just one item's worth, and the next word is judged by itself.
    int room = option->get_items_expected_max() >= CLI::detail::expected_max_vector_size / 16 &&
                       !option->get_allow_extra_args()
                   ? option->get_type_size_max()
                   : option->get_items_expected_max();
    room -= joined ? 1 : 0;
    for (; room > 0 && i + 1 < arguments.size(); --room, --needed) {
      const std::string& next = arguments[i + 1];
      // An owed value is taken even if it looks like an option; after that, an option, a command
      // or "--" ends the values. "--" needs its own test because IsOptionWord rejects it.
      if (needed <= 0 && (IsOptionWord(next) || Subcommand(*command, next) || next == "--")) break;
      ++i;
    }
  }
  return std::nullopt;
}

}  // namespace quaro::cli
