#pragma once

// The texts that import, export and merge show, in one place.

namespace quaro::coefficients::messages {

inline constexpr const char* kModule = "basISModelPropsUtil";

inline constexpr const char* kImportTitle = "Import";
inline constexpr const char* kImportPrompt = "Enter new Coefficient Set name";
inline constexpr const char* kNameNotUnique = "Coefficient Set name must be unique. Please reenter.";
inline constexpr const char* kImportFailedTitle = "Coefficient Import Unsuccessful";
inline constexpr const char* kWrongFieldCount = "Incorrect number of fields detected in your import file ";
inline constexpr const char* kNotNumeric = "Invalid or incorrectly formated data in import file ";
inline constexpr const char* kBadClassId = "Invalid class ID in the Value column within import file ";
inline constexpr const char* kBadClassIdDetail = ". Class ID must be a positive integer. ";
inline constexpr const char* kBadCoefficient = "Invalid coefficient in import file ";
inline constexpr const char* kBadCoefficientDetail = ". Coefficients must be between 0-100 (inclusive). ";
inline constexpr const char* kPlainDetail = ". ";
inline constexpr const char* kBadQuotingDetail =
    ". A field in quotes must end with a quote followed by a comma or the end of the line; a quote inside it is "
    "written twice. ";
inline constexpr const char* kControlInNameDetail = ". A class name can't hold a control character other than tab. ";
// The line of the record follows the file's path: "... import file in.csv, line 4. ..."
inline constexpr const char* kLineBefore = ", line ";
inline constexpr const char* kRepeatedValue = "Duplicate class value in import file ";
inline constexpr const char* kRepeatedValueStart = ". The value ";
inline constexpr const char* kRepeatedValueMiddle = " is already given on line ";
inline constexpr const char* kRepeatedValueEnd = ".";
inline constexpr const char* kNameWithControlCharacter =
    "Coefficient Set name can't hold a control character. Please reenter.";
inline constexpr const char* kExpectation =
    "Expecting an ascii comma-separated file containing rows with the following columns "
    "'Value,ClassName,High,Medium,Low'. All fields must be numeric except 'ClassName'.";
inline constexpr const char* kSaveFailedStart = "Failed To Save XML - verify the permissions to write to file '";
inline constexpr const char* kSaveFailedEnd = "'.";
inline constexpr const char* kMergeLoadFailed = "Failed To Load XML - Invalid file format.";
// A merge file that loads but breaks a rule of the store: nothing is merged.
// "Failed To Load XML - coefficient set 'S' on line 12 of 'f.xml' gives the class value 21 twice (lines 20 and 41)."
inline constexpr const char* kMergeRuleStart = "Failed To Load XML - coefficient set '";
inline constexpr const char* kMergeRuleOnLine = "' on line ";
inline constexpr const char* kMergeRuleOf = " of '";
inline constexpr const char* kMergeRepeatedValue = "' gives the class value ";
inline constexpr const char* kMergeRepeatedLines = " twice (lines ";
inline constexpr const char* kMergeRepeatedEnd = ").";
inline constexpr const char* kMergeControlInSetName = "' has a name that holds a control character.";
inline constexpr const char* kMergeControlInClassName = "' has a class name that holds a control character (line ";
inline constexpr const char* kMergeControlEnd = ").";
inline constexpr const char* kMergeDuplicates =
    "Coefficient sets were found with the duplicate names. A '2' was appended to the names of all duplicates.";
inline constexpr const char* kTextHeader = "Value,ClassName,High,Medium,Low";
// "Nothing was exported: the class name 'Water\x01' (value 11) holds a control character, which the text file can't carry."
inline constexpr const char* kExportNameStart = "Nothing was exported: the class name '";
inline constexpr const char* kExportNameValue = "' (value ";
inline constexpr const char* kExportNameControl = ") holds a control character, which the text file can't carry.";

// The owner of a document is asked before it replaces a store that another
// program changed since it was read.
inline constexpr const char* kStoreChangedStart = "The coefficient store '";
inline constexpr const char* kStoreChangedEnd = "' was changed by another program after it was read here. ";
inline constexpr const char* kStoreChangedChoices =
    " Click 'Reload' to reload it (your changes are lost), 'Overwrite' to overwrite it with your changes, or 'Cancel' "
    "to return.";

inline constexpr int kStyleCriticalOk = 16;
inline constexpr int kStyleCriticalOkCancel = 17;
inline constexpr int kStyleExclamationOk = 48;
inline constexpr int kStyleExclamationOkCancel = 49;
inline constexpr int kStyleExclamationYesNoCancel = 51;
inline constexpr int kStyleInformationOk = 64;

}  // namespace quaro::coefficients::messages
