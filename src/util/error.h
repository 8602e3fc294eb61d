#pragma once

// The product's one exception type, and the error numbers it carries.

#include <cstdint>
#include <exception>
#include <string>

namespace quaro {

// The one exception type of the product: what a failing operation raises
// and what travels up the call chain. A propagated error keeps its number
// and source; only its description grows.
class Error : public std::exception {
 public:
  Error(std::int32_t number, std::string source, std::string description)
      : number_(number), source_(std::move(source)), description_(std::move(description)) {}

  std::int32_t number() const { return number_; }
  const std::string& source() const { return source_; }
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  std::int32_t number_;
  std::string source_;
  std::string description_;
};

// Error numbers in the platform's numbering, so reports read as users of the
// original product know them.
namespace errc {
constexpr std::int32_t kInvalidProcedureCall = 5;
constexpr std::int32_t kOverflow = 6;
constexpr std::int32_t kOutOfMemory = 7;
constexpr std::int32_t kSubscriptOutOfRange = 9;
constexpr std::int32_t kTypeMismatch = 13;
constexpr std::int32_t kInternal = 51;
constexpr std::int32_t kFileNotFound = 53;
constexpr std::int32_t kFileAlreadyExists = 58;
constexpr std::int32_t kDiskFull = 61;
constexpr std::int32_t kPermissionDenied = 70;
constexpr std::int32_t kPathFileAccess = 75;
constexpr std::int32_t kPathNotFound = 76;
constexpr std::int32_t kBadFileFormat = 321;  // "Invalid file format": a damaged input
constexpr std::int32_t kObjectNotSet = 91;
constexpr std::int32_t kNotSupported = 438;  // "Object doesn't support this property or method"
constexpr std::int32_t kKeyExists = 457;
constexpr std::int32_t kCancelled = 18;  // "User interrupt occurred"
constexpr std::int32_t kHost = -2147467259;  // a host operation failed (E_FAIL)
}  // namespace errc

// Source text of errors raised by the product's own code.
inline constexpr const char* kErrorSource = "quaro_ext";

}  // namespace quaro
