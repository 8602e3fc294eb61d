// The tabulation's own errors: what went wrong, by kind, for the host to report in its terms.
//
// The core knows no error numbers of the product; the host turns each kind
// into its own error and keeps the message. Errors of the class cells'
// readers pass through the core as they were raised.

#pragma once

#include <stdexcept>
#include <string>

namespace quaro::tabulation {

class TabulationError : public std::runtime_error {
 public:
  enum class Kind {
    GridsDiffer,      // the zone grid's cells are not the class raster's
    NotWholeNumbers,  // a class cell holds a fraction
    TooManyZones,     // more zones meet one cell than a window has slots
  };

  TabulationError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace quaro::tabulation
