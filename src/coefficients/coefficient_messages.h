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
inline constexpr const char* kControlInNameDetail =
    ". A class name can't hold a NUL or carriage-return character. ";
inline constexpr const char* kExpectation =
    "Expecting an ascii comma-separated file containing rows with the following columns "
    "'Value,ClassName,High,Medium,Low'. All fields must be numeric except 'ClassName'.";
inline constexpr const char* kSaveFailedStart = "Failed To Save XML - verify the permissions to write to file '";
inline constexpr const char* kSaveFailedEnd = "'.";
inline constexpr const char* kMergeLoadFailed = "Failed To Load XML - Invalid file format.";
inline constexpr const char* kMergeDuplicates =
    "Coefficient sets were found with the duplicate names. A '2' was appended to the names of all duplicates.";
inline constexpr const char* kTextHeader = "Value,ClassName,High,Medium,Low";

inline constexpr int kStyleCriticalOk = 16;
inline constexpr int kStyleCriticalOkCancel = 17;
inline constexpr int kStyleExclamationOk = 48;
inline constexpr int kStyleExclamationOkCancel = 49;
inline constexpr int kStyleInformationOk = 64;

}  // namespace quaro::coefficients::messages
