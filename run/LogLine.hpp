#pragma once
// Log lines: every diagnostic line of a run goes through here.
//
// A line is a prefix ("c ", "c WARNING " or "c ERROR "), the elapsed time
// stamp "%H:%M:%S", one blank and the message, then an end of line that
// flushes standard output, all through the thread's output sink
// (OutputSink.hpp). Only the result lines ("o", "v"), the option parser's
// and the command line's own messages and the CDCL solver's unstamped
// comment lines are written elsewhere (the result and solver lines through
// the same sink).

#include <string>
#include <string_view>

enum class LogKind { Info, Warning, Error };

void logLine(LogKind kind, std::string_view message);
inline void logInfo(std::string_view message) { logLine(LogKind::Info, message); }
inline void logWarning(std::string_view message) { logLine(LogKind::Warning, message); }
inline void logError(std::string_view message) { logLine(LogKind::Error, message); }

// printf-style formatting into a std::string.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
