#pragma once

// Ctrl-C and SIGTERM on `quaro run`: the first one asks the run to stop
// (through its progress callback, so that it cleans up after itself and
// the previous result stays as it was); a second one ends the process at
// once. Signals are taken by a thread of their own with sigwait, so no
// handler runs inside the run's threads.

#include <atomic>
#include <csignal>
#include <thread>

namespace quaro::cli {

class InterruptWatch {
 public:
  // Blocks SIGINT and SIGTERM in the calling thread, and so in every thread
  // it starts afterwards: make the watch before any other thread.
  InterruptWatch();
  ~InterruptWatch();  // unblocks them again
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Requested() const { return signal_.load() != 0; }
  // The signal that asked to stop, 0 when none did.
  int Signal() const { return signal_.load(); }
  // The exit status of a process ended by that signal: 128 + its number.
  int ExitStatus() const { return 128 + Signal(); }

 private:
  void Watch();

  sigset_t watched_{};
  sigset_t previousMask_{};
  std::atomic<int> signal_{0};
  std::thread watcher_;
};

}  // namespace quaro::cli
