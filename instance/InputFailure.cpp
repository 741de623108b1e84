/*
 * Ends the run on bad input by handing failRun the message and a status.
 */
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
    // The byte as %c prints it, a zero byte included.
    const std::string text = std::string("PARSE ERROR! Unexpected char: ") + static_cast<char>(character);
    // When the run ends by exception, the text travels only through failRun; otherwise stdout is
    // flushed first, so earlier output is handed over before the complaint.
    if (!runEndsByException()) {
        std::fflush(stdout);
        std::fprintf(stderr, "PARSE ERROR! Unexpected char: %c\n", character);
        std::fflush(stderr);
    }
    failRun(text, 3);
}
