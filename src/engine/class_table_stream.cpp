/*
 * Turns the keys of finished units into class table rows, in blocks. Add gathers keys, Hand passes
 * a full block to the worker's queue or writes it at once when there is no worker, and WriteBlock
 * looks up the areas and feeds the sink. The mutex guards the queue, the end flag and the failure;
 * the sink is used by the worker alone until Finish has joined it.
 */
#include "engine/class_table_stream.h"

#include <algorithm>
#include <utility>

namespace quaro::engine {

namespace {

// Units a block: small, so that little is left to write once the last
// unit is out.
constexpr std::size_t kBlockUnits = 256;

}  // namespace

ClassTableStream::ClassTableStream(const RunRequest& request, const UnitExtras& extras, ClassTablePlace place,
                                   bool ownThread)
    : request_(request), extras_(extras) {
  for (const LandClass& landClass : request.classes) {
    place.classNameLength = std::max(place.classNameLength, static_cast<int>(landClass.name.size()));
  }
  place.measured = measured_ = !request.impervious.empty();
  sink_ = OpenClassTable(request.classTable, place);
  // Started last, since Work needs the open sink; if opening throws, no thread is left running.
  if (ownThread) worker_ = std::thread([this] { Work(); });
}

ClassTableStream::~ClassTableStream() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropping the queue lets the worker stop after the block it has in hand.
    waiting_.clear();
    ended_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ClassTableStream::Add(std::string_view key) {
  block_.push_back(key);
  if (block_.size() >= kBlockUnits) Hand(std::exchange(block_, KeyTexts()));
}

void ClassTableStream::Finish() {
  // The last, partly filled block: of 600 units, Add hands on two blocks of 256 and this one holds
  // 88.
  Hand(std::exchange(block_, KeyTexts()));
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    changed_.notify_all();
    worker_.join();
    if (failure_) std::rethrow_exception(failure_);
  }
  sink_->Close();
}

void ClassTableStream::Hand(KeyTexts block) {
  if (block.empty()) return;
  if (!worker_.joinable()) {
    WriteBlock(block);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(std::move(block));
  }
  changed_.notify_all();
}

// The rows only view the key and class name texts, so the block must live until AddRows returns. A
// unit without extras gets no rows, and a class the request doesn't list gets an empty name.
void ClassTableStream::WriteBlock(const KeyTexts& block) {
  const std::vector<ClassArea>& classes = extras_.Classes();
  rows_.clear();
  for (std::string_view key : block) {
    const UnitExtra* unit = extras_.Find(key);
    if (!unit) continue;
    for (std::uint32_t i = unit->classStart; i < unit->classStart + unit->classCount; ++i) {
      const ClassArea& area = classes[i];
      const LandClass* landClass = request_.classes.Find(area.classValue);
      rows_.push_back({key, area.classValue, landClass ? std::string_view(landClass->name) : std::string_view(),
                       area.land, area.impervious, measured_ ? extras_.MeasuredIn(key, area.classValue) : 0.0});
    }
  }
  sink_->AddRows(rows_);
}

void ClassTableStream::Work() {
  for (;;) {
    KeyTexts block;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !waiting_.empty() || ended_; });
      // Reached with an empty queue only once the end is flagged, so blocks queued before Finish
      // are still taken.
      if (waiting_.empty()) return;
      block = std::move(waiting_.front());
      waiting_.pop_front();
      // After a failure the blocks are only taken, so that Add never waits.
      if (failure_) continue;
    }
    try {
      WriteBlock(block);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      // An exception leaving the thread would end the program, so it is kept for Finish to raise.
      failure_ = std::current_exception();
    }
  }
}

}  // namespace quaro::engine
