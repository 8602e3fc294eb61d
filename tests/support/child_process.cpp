/*
 * Starts a program with posix_spawn, waits for it and returns its exit code and both output
 * streams. The streams go to files in a temporary folder, not to pipes, so a child that writes a
 * lot cannot block on a full pipe while the parent waits. The files are read after waitpid has
 * returned, when the child has ended.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/fixtures.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quaro::test {
namespace {

// The pointers lead into the strings of texts, which must stay alive and unchanged until the spawn
// call is done. The null at the end marks where the list stops.
std::vector<char*> NullTerminated(std::vector<std::string>& texts) {
  std::vector<char*> raw;
  for (std::string& text : texts) raw.push_back(text.data());
  raw.push_back(nullptr);
  return raw;
}

}  // namespace

ChildResult RunChild(std::vector<std::string> argv, std::vector<std::string> environment,
                     const std::string& workingDirectory) {
  TempDir dir;
  const std::string outPath = (dir / "out").string();
  const std::string errPath = (dir / "err").string();
  std::vector<char*> rawArgs = NullTerminated(argv);
  std::vector<char*> rawEnv = NullTerminated(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  pid_t pid = 0;
  // posix_spawn does not search PATH, and it reports failure by its return value, not through
  // errno.
  const int spawned = posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, rawArgs.data(),
                                  environment.empty() ? environ : rawEnv.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv.front());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("lost " + argv.front());

  ChildResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace quaro::test
