/*
 * Assembles each log line as one string, from prefix, time stamp and message, and passes it to the
 * thread's sink in a single flushed write.
 */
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
    // Held from the stamp to the write, so lines come out in the order their stamps were taken. A
    // sink's callback runs under this lock and must not log.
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
    std::string text = formatArguments(format, args);
    va_end(args);
    return text;
}
