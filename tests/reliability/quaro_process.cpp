/*
 * Runs the built program as a child whose output and error streams go to files in a temporary
 * folder of its own. The constructor forks and executes; Running and Wait can both reap the child,
 * and exited_ with status_ remembers this, so that it happens once and Wait can be asked again.
 * The destructor waits for a child not yet reaped before it removes the folder.
 */
#include "quaro_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "support/fixtures.h"

namespace quaro::test {

namespace fs = std::filesystem;

QuaroProcess::QuaroProcess(const std::vector<std::string>& arguments, std::optional<std::uint64_t> fileSizeLimit) {
  std::string pattern = (fs::temp_directory_path() / "quaro-process-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a log folder");
  logs_ = pattern;
  const std::string program = (BinDir() / "quaro").string();
  const std::string outPath = (logs_ / "out").string();
  const std::string errPath = (logs_ / "err").string();
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> raw;
  // The pointers lead into argv, which must not change after this; the list is built before the
  // fork, as allocating in the child isn't async-signal-safe.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + program);
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (fileSizeLimit) {
      // A write past the limit then fails with EFBIG instead of killing.
      signal(SIGXFSZ, SIG_IGN);
      // The limit and the ignored signal both outlive execv, and the limit holds for the two log
      // files as well.
      const rlimit limit{static_cast<rlim_t>(*fileSizeLimit), static_cast<rlim_t>(*fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    execv(program.c_str(), raw.data());
    _exit(127);
  }
}

QuaroProcess::~QuaroProcess() {
  if (!exited_) {
    // A child left paused would never end, and the wait below would hang.
    kill(pid_, SIGCONT);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove_all(logs_, ignored);
}

bool QuaroProcess::Running() {
  if (exited_) return false;
  if (waitpid(pid_, &status_, WNOHANG) != pid_) return true;
  exited_ = true;
  return false;
}

void QuaroProcess::Pause() {
  // Once the child is reaped, its number may belong to another process, so no signal is sent then.
  if (!exited_) kill(pid_, SIGSTOP);
}

void QuaroProcess::Resume() {
  if (!exited_) kill(pid_, SIGCONT);
}

void QuaroProcess::Signal(int signal) {
  if (!exited_) kill(pid_, signal);
}

QuaroResult QuaroProcess::Wait() {
  if (!exited_ && waitpid(pid_, &status_, 0) != pid_) throw std::runtime_error("lost the child");
  exited_ = true;
  QuaroResult result;
  result.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  result.out = ReadFile(logs_ / "out");
  result.err = ReadFile(logs_ / "err");
  return result;
}

}  // namespace quaro::test
