#pragma once

// One work folder per run, for installations whose own folder the user
// can't write: <base>/run-<key of the output>/, with the run's "temp"
// inside, held through a lock on a file in it for the whole run. The key
// comes from the output, so the lock guards one output: runs on different
// outputs go on side by side, and a second run on the same output is turned
// away. A folder whose lock is free belongs to a run that died (or one that
// kept its intermediate data); the next start removes it.

#include <functional>
#include <memory>
#include <string>

namespace quaro::engine {

inline constexpr const char* kSameOutputMessage =
    "Another analysis is writing this output. Wait until it has finished, or choose another output, then run "
    "the analysis again.";

// $XDG_RUNTIME_DIR/quaro when XDG_RUNTIME_DIR is an absolute folder, else
// quaro-<user id> in the system's temporary folder.
std::string DefaultRunBase(const std::function<std::string(const char* name)>& environment);

class RunFolder {
 public:
  // Makes base (mode 0700; refused when it is a link or another user's),
  // removes the folders of dead runs, and claims the folder of `output`
  // with its "temp". nullptr when a live run holds it. Raises quaro::Error
  // when base can't be used.
  static std::unique_ptr<RunFolder> Claim(const std::string& base, const std::string& output);

  // Removes the folder unless kept, then lets go of the lock.
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Leaves the folder for inspection; the next start removes it.
  void Keep() { keep_ = true; }

 private:
  struct Key {};

 public:
  RunFolder(Key, std::string path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}

 private:
  std::string path_;
  int descriptor_;
  bool keep_ = false;
};

}  // namespace quaro::engine
