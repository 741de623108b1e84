#pragma once
// The one exception of the CDCL solver: raised when a solver vector or the
// clause arena cannot grow (32-bit size limits or ENOMEM). Nothing catches
// it; the run ends abnormally.

#include <exception>

namespace Glucose {

class OutOfMemoryException : public std::exception {
public:
    const char* what() const noexcept override { return "solver out of memory"; }
};

}  // namespace Glucose
