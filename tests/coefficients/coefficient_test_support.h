/*
 * Gives the coefficient tests their shared parts. Small builders turn literals into classes and
 * sets by way of the setters, and a reader loads a store file from disk so that a test can compare
 * it with what it meant to save. A prompts wrapper runs a callback before it forwards a message
 * box, which lets a test check the state of things at that moment.
 */
#pragma once

// Builders, watched prompts and a recorded error log for the coefficient tests.

#include <gtest/gtest.h>

#include "support/error_reports.h"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "coefficients/coefficient_store.h"
#include "coefficients/model_properties.h"
#include "errors/error_handling.h"
#include "ui/prompts.h"

namespace quaro::coefficients::test {

// Passes every box on to `inner` and lets a test look around while it is shown.
class WatchedPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;
  // `inner` is kept by reference and has to outlive this object. `onMessage` must hold a callable,
  // since calling an empty std::function throws.
  WatchedPrompts(ui::Prompts& inner, std::function<void()> onMessage) : inner_(inner), onMessage_(std::move(onMessage)) {}
  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override {
    onMessage_();
    return inner_.Message(text, style, title);
  }
  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override {
    return inner_.Input(prompt, title, defaultText);
  }
  std::string OpenFile(const ui::FileDialogOptions& options) override { return inner_.OpenFile(options); }
  std::string SaveFile(const ui::FileDialogOptions& options) override { return inner_.SaveFile(options); }
  void Beep() override { inner_.Beep(); }

 private:
  ui::Prompts& inner_;
  std::function<void()> onMessage_;
};

using RecordingDialog = quaro::test::RecordingErrorDialog;

using quaro::test::ReportsOf;

// The coefficients go high, medium, low, so a class reads as MakeClass(22, "Developed Low
// Intensity", 49, 35, 20).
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

// The store as it is on disk now.
inline clsISModelProperties ReadBack(const std::filesystem::path& store) {
  clsISModelProperties props;
  // EXPECT and not ASSERT, because a gtest ASSERT can't be used in a function that returns a
  // value.
  EXPECT_TRUE(GetISModelProperties(props, store)) << store;
  return props;
}

}  // namespace quaro::coefficients::test
