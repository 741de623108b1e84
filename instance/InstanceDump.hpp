#pragma once
// A complete, deterministic text form of a MaxSatInstance: every member,
// every clause and both maps. Two instances are the same exactly when their
// dumps are equal, which is how readings of one instance in different file
// formats or compressions are compared.

#include <string>

#include "instance/MaxSatInstance.hpp"

std::string dumpInstance(const MaxSatInstance& instance);
