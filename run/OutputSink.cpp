/*
 * Routes text by one thread-local pointer: null means standard output, a sink with a callback
 * receives the text, and one without drops it. ScopedOutputSink swaps the pointer and its
 * destructor puts the old one back, so scopes nest and must end in reverse order, on the thread
 * that opened them.
 */
#include "run/OutputSink.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
// Null: standard output.
thread_local const OutputSink* threadSink = nullptr;
}  // namespace

void writeOutput(std::string_view text, bool flush) {
    if (threadSink == nullptr) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (flush) std::fflush(stdout);
        return;
    }
    if (threadSink->write != nullptr) threadSink->write(threadSink->context, text);
}

std::string formatArguments(const char* format, va_list args) {
    // Measuring uses up an argument list, so it runs on a copy and leaves `args` for the second
    // pass.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size counts the terminator: "abc" has length 3 and passes 4, since 3 would cut it to
    // "ab".
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void printOutput(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (threadSink == nullptr) {
        std::vfprintf(stdout, format, args);
    } else if (threadSink->write != nullptr) {
        threadSink->write(threadSink->context, formatArguments(format, args));
    }
    va_end(args);
}

void flushOutput() {
    if (threadSink == nullptr) std::fflush(stdout);
}

bool outputDropped() { return threadSink != nullptr && threadSink->write == nullptr; }

ScopedOutputSink::ScopedOutputSink(const OutputSink& sink) : previous_(threadSink), sink_(sink) {
    // Points at the member copy, so the caller's OutputSink may be a temporary; what its context
    // points to must outlive the scope.
    threadSink = &sink_;
}

ScopedOutputSink::~ScopedOutputSink() { threadSink = previous_; }
