/*
 * Defines the single mutable parameter table shared program-wide.
 */
#include "sat/SolverParameters.hpp"

namespace Glucose {

// Constant-initialised, so static constructors elsewhere can already read it.
SolverParameters solverParameters;

}  // namespace Glucose
