/*
 * Gives the harnesses a scratch folder, a way to put input bytes in a file, and error dialogs that
 * drop their text. The folder is made by the first ScratchFolder call and deleted with its
 * contents when static objects are destroyed at normal exit.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "errors/error_handling.h"

namespace quaro::fuzz {

namespace {

class Scratch {
 public:
  // In memory where the system has it: every input is a file written anew,
  // and truncating files on a disk that discards freed blocks is slow.
  Scratch() {
    const std::filesystem::path shm = "/dev/shm";
    const auto base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    std::string pattern = (base / "quaro-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real folder name only after
    // this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    // With an error code, remove_all reports a failed deletion there instead of throwing out of
    // the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Drops the text but remembers visibility, so Visible() answers with what SetVisible() last set.
class DiscardingDialog final : public IErrorDialog {
 public:
  void AppendErrorText(const std::string&) override {}
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Visible() const override { return visible_; }

 private:
  bool visible_ = false;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  static const Scratch scratch;
  return scratch.path();
}

void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void SilenceReports() {
  ErrorHandling::Install([] { return std::make_unique<DiscardingDialog>(); }, nullptr);
}

}  // namespace quaro::fuzz
