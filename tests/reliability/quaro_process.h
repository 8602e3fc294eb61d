#pragma once

// The built `quaro` as a child process: run to the end, or started in the
// background and waited for later; optionally under a file-size limit, so
// that a write past it fails as on a full disk (root included).

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quaro::test {

struct QuaroResult {
  int exitCode = -1;  // -1 when the process did not exit normally
  std::string out;
  std::string err;
};

class QuaroProcess {
 public:
  // Starts `quaro` with the arguments, standard input empty; with a limit,
  // no file of the child grows past that many bytes.
  explicit QuaroProcess(const std::vector<std::string>& arguments,
                        std::optional<std::uint64_t> fileSizeLimit = std::nullopt);
  ~QuaroProcess();  // waits for a child not yet waited for
  QuaroProcess(const QuaroProcess&) = delete;
  QuaroProcess& operator=(const QuaroProcess&) = delete;

  bool Running();
  pid_t Pid() const { return pid_; }
  // Stops the child where it stands (SIGSTOP) and lets it go on (SIGCONT).
  void Pause();
  void Resume();
  // Sends the child a signal.
  void Signal(int signal);
  // The result; may be asked again.
  QuaroResult Wait();

 private:
  std::filesystem::path logs_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

inline QuaroResult RunQuaro(const std::vector<std::string>& arguments,
                            std::optional<std::uint64_t> fileSizeLimit = std::nullopt) {
  return QuaroProcess(arguments, fileSizeLimit).Wait();
}

}  // namespace quaro::test
