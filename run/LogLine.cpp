#include "run/LogLine.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "run/OutputSink.hpp"
#include "run/RunClock.hpp"

namespace {
std::mutex logLock;

const char* prefixOf(LogKind kind) {
    switch (kind) {
        case LogKind::Warning: return "c WARNING ";
        case LogKind::Error: return "c ERROR ";
        case LogKind::Info: break;
    }
    return "c ";
}
}  // namespace

void logLine(LogKind kind, std::string_view message) {
    if (outputDropped()) return;
    std::lock_guard<std::mutex> guard(logLock);
    std::string line = prefixOf(kind);
    line += elapsedTimeStamp();
    line += ' ';
    line += message;
    line += '\n';
    writeOutput(line, true);
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}
