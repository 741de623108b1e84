#include "instance/InputFailure.hpp"

#include <cstdio>
#include <cstdlib>

#include "run/LogLine.hpp"

void failInput(std::string_view message) {
    logError(message);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(1);
}

void failUnexpectedCharacter(int character) {
    std::fflush(stdout);
    std::fprintf(stderr, "PARSE ERROR! Unexpected char: %c\n", character);
    std::fflush(stderr);
    std::exit(3);
}
