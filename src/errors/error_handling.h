#pragma once

// The trap-and-report convention. Every fallible procedure names itself
// (procedure name, module text) and is either reporting (the chain ends
// there: the call-stack report is shown and the procedure returns its
// default) or propagating (it adds its line and passes the error on).
// The module keeps, per thread, the formatted flag and the error-log dialog.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "util/error.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro {

// The error-log window: accumulates reports for as long as it lives.
class IErrorDialog {
 public:
  virtual ~IErrorDialog() = default;
  virtual void AppendErrorText(const std::string& text) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
};

using ErrorDialogFactory = std::function<std::unique_ptr<IErrorDialog>()>;

namespace ErrorHandling {

// How this thread's error-log dialog is made on first need, and where the
// message presentation (any level but 4) shows its box. The host installs
// both once; without a factory a report goes to standard error.
void Install(ErrorDialogFactory factory, ui::Prompts* prompts);

// The dialog made by the first level-4 report, or nullptr before it.
IErrorDialog* Dialog();

// Drops this thread's dialog with its text. The extension calls it when it
// shuts down, so that a window of the toolkit goes before the toolkit does.
void ReleaseDialog();

// True while the travelling error's description already carries the
// number-and-description block.
bool FormattedFlag();

// How many reports (of any level) this thread has shown. A caller that
// runs reporting procedures in a row compares it before and after, to learn
// that one of them failed.
std::uint64_t ReportCount();

// Where a propagating procedure called by the host lets an error leave the
// product, the host calls this so that the next report starts afresh.
void ClearFormattedFlag();

}  // namespace ErrorHandling

// "Line : " and the number, or the empty text for line 0.
std::string ErrorLineText(std::int32_t lineNumber);

// Shows the report (isTopLevel) or raises the annotated error (otherwise).
void ReportError(bool isTopLevel, const std::string& procedureText, std::int32_t errorNumber,
                 const std::string& errorSource, const std::string& errorDescription, std::int32_t level);

// The text by which a trapping procedure names itself: name, blank, module
// text, blank, line text.
std::string ProcedureText(const std::string& procedure, const std::string& module, std::int32_t line = 0);

}  // namespace quaro
