#include "instance/InputFailure.hpp"

#include <cstdio>
#include <string>

#include "run/LogLine.hpp"
#include "run/RunEnd.hpp"

void failInput(std::string_view message) {
    logError(message);
    std::fflush(stdout);
    std::fflush(stderr);
    failRun(std::string(message), 1);
}

void failUnexpectedCharacter(int character) {
    char text[64];
    std::snprintf(text, sizeof text, "PARSE ERROR! Unexpected char: %c", character);
    if (runEndsByException()) failRun(text, 3);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    failRun(text, 3);
}
