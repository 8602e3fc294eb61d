#include "interrupt_watch.h"

#include <pthread.h>
#include <unistd.h>

namespace quaro::cli {

namespace {
// Wakes the watcher when the watch ends; never sent by anyone else to a
// thread of ours.
constexpr int kStopWatching = SIGUSR2;
}  // namespace

InterruptWatch::InterruptWatch() {
  sigemptyset(&watched_);
  sigaddset(&watched_, SIGINT);
  sigaddset(&watched_, SIGTERM);
  sigaddset(&watched_, kStopWatching);
  pthread_sigmask(SIG_BLOCK, &watched_, &previousMask_);
  watcher_ = std::thread([this] { Watch(); });
}

InterruptWatch::~InterruptWatch() {
  pthread_kill(watcher_.native_handle(), kStopWatching);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void InterruptWatch::Watch() {
  for (;;) {
    int received = 0;
    if (sigwait(&watched_, &received) != 0 || received == kStopWatching) return;
    int expected = 0;
    if (signal_.compare_exchange_strong(expected, received)) continue;
    // A second signal: the user wants out now. What the run leaves behind
    // is cleared by the next run's start.
    std::signal(received, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, received);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), received);
    return;
  }
}

}  // namespace quaro::cli
