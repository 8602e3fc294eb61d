/*
 * Turns a caught exception into either an annotated error that climbs to the next trap or a
 * call-stack report shown to the user. A trap reads the exception with CurrentError, names its
 * procedure with ProcedureText and hands the parts to ReportError, which throws below the top
 * level and shows the report at it. The description grows by one procedure line per trap, the
 * outermost ending up first. Flag, dialog, factory, prompts and report count share one state per
 * thread, so Install serves just the thread that calls it.
 */
#include "errors/error_handling.h"

#include <iostream>
#include <new>
#include <utility>

#include "errors/trap.h"
#include "ui/prompts.h"

namespace quaro {
namespace {

constexpr const char* kCrLf = "\r\n";

// The module's state, one copy per thread.
struct ModuleState {
  bool formatted = false;
  std::uint64_t reports = 0;
  std::unique_ptr<IErrorDialog> dialog;
  ErrorDialogFactory factory;
  // Borrowed, not owned: the object must live until Install replaces the pointer.
  ui::Prompts* prompts = nullptr;
};

ModuleState& State() {
  thread_local ModuleState state;
  return state;
}

// Without an installed dialog a report still reaches the user.
class StandardErrorDialog final : public IErrorDialog {
 public:
  void AppendErrorText(const std::string& text) override { std::cerr << text << std::flush; }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Visible() const override { return visible_; }

 private:
  bool visible_ = false;
};

void ShowErrorLog(const std::string& procedureText, const std::string& descriptionText) {
  ModuleState& state = State();
  // The dialog is made on the first level-4 report and kept, so its text accumulates. A factory
  // installed later takes effect only once ReleaseDialog has dropped the dialog already made.
  if (!state.dialog) {
    state.dialog = state.factory ? state.factory() : std::make_unique<StandardErrorDialog>();
    if (!state.dialog) throw Error(errc::kObjectNotSet, kErrorSource, "The error-log dialog could not be created");
  }
  state.dialog->AppendErrorText(std::string("Record Call Stack Sequence - Bottom line is error line.") + kCrLf +
                                kCrLf + "\t" + procedureText + kCrLf + descriptionText);
  state.dialog->SetVisible(true);
}

void ShowErrorMessage(const std::string& procedureText, const std::string& descriptionText) {
  ModuleState& state = State();
  std::string text = std::string("An error has occured in the application.   Record the call stack sequence") +
                     kCrLf + "and the description of the error." + kCrLf + kCrLf + "Error Call Stack Sequence " +
                     kCrLf + "\t" + procedureText + kCrLf + descriptionText;
  if (!state.prompts) {
    std::cerr << text << std::endl;
    return;
  }
  state.prompts->Beep();
  state.prompts->Message(text, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "Unexpected Program Error");
}

}  // namespace

namespace ErrorHandling {

void Install(ErrorDialogFactory factory, ui::Prompts* prompts) {
  ModuleState& state = State();
  state.factory = std::move(factory);
  state.prompts = prompts;
}

IErrorDialog* Dialog() { return State().dialog.get(); }
void ReleaseDialog() { State().dialog.reset(); }
bool FormattedFlag() { return State().formatted; }
void ClearFormattedFlag() { State().formatted = false; }
std::uint64_t ReportCount() { return State().reports; }

}  // namespace ErrorHandling

std::string ErrorLineText(std::int32_t lineNumber) {
  return lineNumber == 0 ? std::string() : "Line : " + std::to_string(lineNumber);
}

std::string ProcedureText(const std::string& procedure, const std::string& module, std::int32_t line) {
  return procedure + " " + module + " " + ErrorLineText(line);
}

void ReportError(bool isTopLevel, const std::string& procedureText, std::int32_t errorNumber,
                 const std::string& errorSource, const std::string& errorDescription, std::int32_t level) {
  ModuleState& state = State();
  std::string description = errorDescription;
  // Only the innermost trap adds the number block. If C fails inside B inside A, C's trap wraps
  // the description and raises the flag, B's puts its line in front, and A's report reads A, B, C,
  // then number and description.
  if (!state.formatted) {
    description = std::string(kCrLf) + "Error Number " + kCrLf + "\t" + std::to_string(errorNumber) + kCrLf +
                  "Description" + kCrLf + "\t" + description + kCrLf + kCrLf;
  }
  if (isTopLevel) {
    // Lowered before anything is shown, so that the next error gets its own number block even if
    // showing this one throws.
    state.formatted = false;
    ++state.reports;
    if (level == 4)
      ShowErrorLog(procedureText, description);
    else
      ShowErrorMessage(procedureText, description);
    return;
  }
  state.formatted = true;
  throw Error(errorNumber, errorSource, "\t" + procedureText + kCrLf + description);
}

namespace detail {

// Call it only from within a catch block: a bare throw with no exception in flight ends the
// program. Handlers are tried in order, so bad_alloc has to stand before its base std::exception.
Error CurrentError() {
  try {
    throw;
  } catch (const Error& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return Error(errc::kOutOfMemory, kErrorSource, "Out of memory");
  } catch (const std::exception& error) {
    return Error(errc::kInternal, kErrorSource, error.what());
  } catch (...) {
    return Error(errc::kInternal, kErrorSource, "Unknown error");
  }
}

}  // namespace detail

}  // namespace quaro
