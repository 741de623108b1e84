#pragma once
// How the input readers give up on a file.
//
// Two kinds of failure end the process. A byte that cannot start the number
// the tokeniser expects is reported on standard error with the classic text
// "PARSE ERROR! Unexpected char: %c" and status 3. Every other defect of an
// input file (it cannot be opened, a count is out of range, a literal names
// an undeclared variable, ...) gets an error log line that says what is
// wrong, usually with the line number, and status 1. Both flush the output
// streams first so that nothing written before is lost. On a library's
// thread (run/RunEnd.hpp) both throw RunFailure with that text and status
// instead, and the tokeniser's complaint goes to no stream.

#include <string_view>

// Error log line with `message`, then exit status 1.
[[noreturn]] void failInput(std::string_view message);

// "PARSE ERROR! Unexpected char: %c" with `character` (-1 at the end of the
// stream, printed as the byte 0xFF) on standard error, then exit status 3.
[[noreturn]] void failUnexpectedCharacter(int character);
