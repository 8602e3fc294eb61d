/*
 * Holds the wording of the editor and the new-set dialog as compile-time constants, along with the
 * style numbers of their message boxes. Many texts are pieces to be joined around a name, a path
 * or a row number, so the quotes and blanks at their ends belong to the finished sentence. Change
 * such pieces together with their partners.
 */
#pragma once

// The texts, captions and module names of the coefficient editor and the
// new-set dialog, in one place.

namespace quaro::coefficients::forms::texts {

// Passed to Reporting beside a procedure name, as in {"Form_Load", kAddSetModule}.
inline constexpr const char* kEditorModule = "ISModelProps";
inline constexpr const char* kAddSetModule = "ISAddLCType";
inline constexpr const char* kGridModule = "basISModelPropsUtil";

inline constexpr const char* kEditorTitle = "Change Coefficients";
inline constexpr const char* kAddSetTitle = "Add Coefficient Set";

// Message boxes use CR LF between the two lines of these questions.
inline constexpr const char* kCrLf = "\r\n";
inline constexpr const char* kProceedOrReturn = " Click 'Yes' to save changes and proceed, or 'No' to return.";

// This piece and the next end in an opening quote, which kPathEnd closes after the path.
inline constexpr const char* kLoadFailedStart = "Failed To Load XML - verify the file 'isprops.xml' is located in the '";
inline constexpr const char* kSaveFailedStart = "Failed To Save XML - verify the permissions to write to file '";
inline constexpr const char* kPathEnd = "'.";

inline constexpr const char* kSwitchQuestion =
    "Changes to the current coefficient set must be saved before displaying another coefficient set. ";
// Stands before the set's name and kSwitchProceed after it: " Click 'Yes' to save changes to Urban
// and proceed, or 'No' to return."
inline constexpr const char* kSwitchSaveTo = " Click 'Yes' to save changes to ";
inline constexpr const char* kSwitchProceed = " and proceed, or 'No' to return.";
inline constexpr const char* kQuitQuestion = "Changes to the coefficient set have not been saved. ";
// Names three answers, so it needs a box with Yes, No and Cancel; the other questions offer two.
inline constexpr const char* kQuitChoices = " Click 'Yes' to save changes, 'No' to quit, or 'Cancel' to return.";
inline constexpr const char* kNewQuestion =
    "Changes to the current coefficient set must be saved before adding a new coefficient set. ";
inline constexpr const char* kImportQuestion =
    "Changes to the current coefficient set must be saved before importng a new coefficient set. ";
inline constexpr const char* kExportQuestion =
    "Changes to the current coefficient set must be saved before export a new coefficient set. ";
inline constexpr const char* kMergeQuestion =
    "Changes to the current coefficient set must be saved before adding new coefficient sets. ";
inline constexpr const char* kCalibrateQuestion =
    "Changes to the current coefficient set must be saved before calibrating a new coefficient set. ";

inline constexpr const char* kClassValueInvalid = "Invalid value entered - Class Value must be an integer.";
inline constexpr const char* kCoefficientNotNumeric = "Invalid value entered - Coefficients must be numeric.";
inline constexpr const char* kCoefficientOutOfRange = "Invalid value entered - Coefficients must be between 0-100.";
// Typing can't put a control character into a name, but a paste can.
inline constexpr const char* kClassNameControl = "Invalid value entered - Class Name must not hold control characters.";
inline constexpr const char* kClassValueRepeated = "Invalid value entered - each Class Value may appear once only in a set.";

// The buttons of the question when the store changed elsewhere, in the
// order of its Yes, No and Cancel.
inline constexpr const char* kReloadButton = "&Reload";
inline constexpr const char* kOverwriteButton = "&Overwrite";
inline constexpr const char* kCancelButton = "&Cancel";

// In these captions Qt underlines the letter after & and makes it the access key.
inline constexpr const char* kUndoCaption = "&Undo";
inline constexpr const char* kRedoCaption = "&Redo";
inline constexpr const char* kPasteCaption = "&Paste";

inline constexpr const char* kDeleteRowTitle = "Delete Row!";
// Ends without a blank, while kDeleteRowEnd begins with one: the row number between them needs a
// blank in front and none behind.
inline constexpr const char* kDeleteRowStart = "There is data in Row";
inline constexpr const char* kDeleteRowEnd = " ! Delete anyway?";

// The name as typed goes between the two pieces: "Coefficient Set must be unique - 'Urban' is
// already defined."
inline constexpr const char* kNotUniqueStart = "Coefficient Set must be unique - '";
inline constexpr const char* kNotUniqueEnd = "' is already defined.";

// A bar parts the description from its patterns, and semicolons part the patterns; the
// description's own "(*.txt;*.csv)" is only shown.
inline constexpr const char* kTextFilter = "Coefficient Text File(*.txt;*.csv)|*.txt;*.csv";
inline constexpr const char* kImportDialogTitle = "Impervious Surface Coefficient File to Import";
inline constexpr const char* kExportDialogTitle = "Export Impervious Surface Coefficients into Filename";
inline constexpr const char* kExportDefaultExtension = ".txt";
inline constexpr const char* kMergeFilter = "QUARO Coefficient File (*.xml)|*.xml";
inline constexpr const char* kMergeDialogTitle = "QUARO Coefficient File to Merge";

// Each style is a button choice plus an icon: 17 is 16 for the critical icon and 1 for OK and
// Cancel, 48 is the exclamation icon with 0 for OK alone.
inline constexpr int kStyleYesNoCancel = 3;
inline constexpr int kStyleYesNo = 4;
inline constexpr int kStyleCriticalOkCancel = 17;
inline constexpr int kStyleExclamationOk = 48;

}  // namespace quaro::coefficients::forms::texts
