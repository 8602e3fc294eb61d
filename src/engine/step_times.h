#pragma once

// How long each step of a run took, so the slow step of a large run is
// visible (quaro run --timings, the run benchmark).

#include <chrono>
#include <string>
#include <vector>

namespace quaro::engine {

struct StepTime {
  std::string step;
  double seconds = 0;
};

class StepTimes {
 public:
  // Times the span from construction to destruction under `step`; steps of
  // the same name add up.
  class Span {
   public:
    Span(StepTimes& times, std::string step)
        : times_(times), step_(std::move(step)), start_(std::chrono::steady_clock::now()) {}
    ~Span() {
      times_.Add(step_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    }
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

   private:
    StepTimes& times_;
    std::string step_;
    std::chrono::steady_clock::time_point start_;
  };

  void Add(const std::string& step, double seconds) {
    for (StepTime& known : steps_) {
      if (known.step == step) {
        known.seconds += seconds;
        return;
      }
    }
    steps_.push_back({step, seconds});
  }
  const std::vector<StepTime>& Steps() const { return steps_; }
  void Clear() { steps_.clear(); }

 private:
  std::vector<StepTime> steps_;
};

}  // namespace quaro::engine
