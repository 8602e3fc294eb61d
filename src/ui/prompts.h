#pragma once

// Message boxes, input boxes and file dialogs, as one interface. The desktop
// shows real dialogs; the command line prints messages and answers questions
// from its options; tests script the answers and record what was shown.

#include <cstdint>
#include <string>
#include <vector>

namespace quaro::ui {

enum class Buttons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// A message-box style in the platform's numbering: the button code plus the
// icon code (49 = exclamation icon with OK and Cancel).
struct MessageStyle {
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;

  static MessageStyle FromCode(int code);
  int Code() const { return static_cast<int>(buttons) + static_cast<int>(icon); }
  bool operator==(const MessageStyle&) const = default;
};

// Caption of a box for which no title of its own is given.
inline constexpr const char* kDefaultCaption = "Quarolin Tools";

struct FileDialogOptions {
  std::string title;
  std::string filter;           // "Shapefile (*.shp)|*.shp", pairs of caption and patterns
  int filterIndex = 1;          // 1-based, as the common dialog counts
  std::string defaultExtension; // ".txt", or empty
  std::string fileName;         // initial file name
  std::string initialFolder;
  bool fileMustExist = false;
  bool overwritePrompt = false;
  bool hideReadOnly = true;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // An empty title shows kDefaultCaption. Multi-line texts use CR (or CR LF)
  // as the design writes them; implementations show them as line breaks.
  virtual Answer Message(const std::string& text, MessageStyle style, const std::string& title) = 0;

  // A question whose buttons say what they do: `names` replace the
  // standard captions in the order the style gives its buttons (Yes, No,
  // Cancel for YesNoCancel), each with "&" before its mnemonic. The answer
  // is still the standard button's (Yes for the first of YesNoCancel). A
  // host that can't name its buttons asks as Message does.
  virtual Answer Ask(const std::string& text, MessageStyle style, const std::string& title,
                     const std::vector<std::string>& /*names*/) {
    return Message(text, style, title);
  }

  // A message that only informs: the work goes on and nothing is asked. An
  // OK box with the information icon, unless the host keeps notices back
  // (the command line's --quiet).
  virtual void Notice(const std::string& text, const std::string& title) {
    Message(text, MessageStyle{Buttons::Ok, Icon::Information}, title);
  }

  // The typed text; the empty text when the user cancels.
  virtual std::string Input(const std::string& prompt, const std::string& title,
                            const std::string& defaultText) = 0;

  // The chosen path; the empty text when the user cancels.
  virtual std::string OpenFile(const FileDialogOptions& options) = 0;
  virtual std::string SaveFile(const FileDialogOptions& options) = 0;

  // The system's default beep.
  virtual void Beep() = 0;

  Answer Message(const std::string& text, int styleCode, const std::string& title = {}) {
    return Message(text, MessageStyle::FromCode(styleCode), title);
  }
};

}  // namespace quaro::ui
