// The calibration's own errors, each with a message a user can act on; the host reports them in its terms.

#pragma once

#include <stdexcept>
#include <string>

namespace quaro::calibration {

class CalibrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quaro::calibration
