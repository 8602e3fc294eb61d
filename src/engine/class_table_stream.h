#pragma once

// The class table written as the output is: the dissolve hands each unit's
// key as it writes the unit, and a thread of the table's own makes and
// writes the unit's rows meanwhile, a block of units at a time, so that the
// table costs the run next to nothing beyond the output.

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/class_table.h"
#include "engine/key_texts.h"
#include "engine/unit_extras.h"
#include "params/run_request.h"

namespace quaro::engine {

class ClassTableStream {
 public:
  // Opens the table where place says (raises quaro::Error when it can't);
  // request and extras must outlive the stream. ownThread false: the rows
  // are written on the caller's thread (a target that shares the output's
  // dataset).
  ClassTableStream(const RunRequest& request, const UnitExtras& extras, ClassTablePlace place, bool ownThread);
  ClassTableStream(const ClassTableStream&) = delete;
  ClassTableStream& operator=(const ClassTableStream&) = delete;
  // A stream not finished stops: its table stays incomplete (the run failed).
  ~ClassTableStream();

  // The next unit of the output.
  void Add(std::string_view key);
  // Every row written and the table closed; raises the first error the
  // table met.
  void Finish();

 private:
  void Hand(KeyTexts block);
  void WriteBlock(const KeyTexts& block);
  void Work();

  const RunRequest& request_;
  const UnitExtras& extras_;
  bool measured_ = false;
  std::unique_ptr<ClassTableSink> sink_;
  KeyTexts block_;
  std::vector<ClassTableRow> rows_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<KeyTexts> waiting_;
  bool ended_ = false;  // no more blocks come
  std::exception_ptr failure_;
  std::thread worker_;
};

}  // namespace quaro::engine
