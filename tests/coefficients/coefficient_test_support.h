#pragma once

// Scripted prompts, an in-memory list and a recorded error log for the
// coefficient tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "coefficients/model_properties.h"
#include "errors/error_handling.h"
#include "ui/list_control.h"
#include "ui/prompts.h"

namespace quaro::coefficients::test {

struct ShownMessage {
  std::string text;
  int style;
  std::string title;
};

// Input boxes take the scripted answers in turn, then the empty text (Cancel).
class ScriptedPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;
  explicit ScriptedPrompts(std::deque<std::string> answers = {}) : answers_(std::move(answers)) {}

  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override {
    messages.push_back({text, style.Code(), title});
    if (onMessage) onMessage(messages.back());
    return ui::Answer::Ok;
  }
  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override {
    inputs.push_back({prompt, title, defaultText});
    if (answers_.empty()) return {};
    std::string answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::string OpenFile(const ui::FileDialogOptions&) override { return {}; }
  std::string SaveFile(const ui::FileDialogOptions&) override { return {}; }
  void Beep() override {}

  struct AskedInput {
    std::string prompt, title, defaultText;
  };
  std::vector<ShownMessage> messages;
  std::vector<AskedInput> inputs;
  std::function<void(const ShownMessage&)> onMessage;  // sees each box as it is shown

 private:
  std::deque<std::string> answers_;
};

class MemoryList final : public ui::IListControl {
 public:
  void Clear() override {
    items_.clear();
    selected_ = -1;
  }
  void AddItem(const std::string& text, std::int32_t data) override { items_.emplace_back(text, data); }
  std::int32_t Count() const override { return static_cast<std::int32_t>(items_.size()); }
  std::string ItemText(std::int32_t index) const override { return items_.at(static_cast<std::size_t>(index)).first; }
  std::int32_t ItemData(std::int32_t index) const override { return items_.at(static_cast<std::size_t>(index)).second; }
  std::int32_t SelectedIndex() const override { return selected_; }
  void SetSelectedIndex(std::int32_t index) override { selected_ = index; }

 private:
  std::vector<std::pair<std::string, std::int32_t>> items_;
  std::int32_t selected_ = -1;
};

class RecordingDialog final : public IErrorDialog {
 public:
  explicit RecordingDialog(std::vector<std::string>* log) : log_(log) {}
  void AppendErrorText(const std::string& text) override { log_->push_back(text); }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Visible() const override { return visible_; }

 private:
  std::vector<std::string>* log_;
  bool visible_ = false;
};

// Runs `body` on a thread of its own (the error module's state is per
// thread) and returns the call-stack reports it produced.
template <class Body>
std::vector<std::string> ReportsOf(Body body) {
  std::vector<std::string> reports;
  std::thread([&] {
    ErrorHandling::Install([&] { return std::make_unique<RecordingDialog>(&reports); }, nullptr);
    body();
  }).join();
  return reports;
}

inline clsLCClass MakeClass(std::int32_t id, std::string name, float high, float med, float low) {
  clsLCClass c;
  c.SetID(id);
  c.SetLCName(std::move(name));
  c.SetLCHigh(high);
  c.SetLCMed(med);
  c.SetLCLow(low);
  return c;
}

inline clsISLCDef MakeSet(std::string name, std::vector<clsLCClass> classes) {
  clsISLCDef def;
  def.SetLCType(std::move(name));
  for (auto& c : classes) def.LCClasses().Add(std::move(c));
  return def;
}

inline std::vector<std::string> SetNames(const clsISModelProperties& props) {
  std::vector<std::string> names;
  for (const auto& def : props.ISLCDefs()) names.push_back(def.LCType());
  return names;
}

}  // namespace quaro::coefficients::test
