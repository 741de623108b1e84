#pragma once
// Where the text of a run goes: log lines, result lines and the CDCL
// solver's comment lines.
//
// The program writes every such text to standard output (the default, which
// writes exactly what a direct write to stdout would). A program that uses
// the solver as a library installs a sink of its own for the thread that
// runs the solve: text then goes to its callback, or nowhere when the sink
// has none. The choice is per thread, so that one thread's solve never
// writes into another thread's sink.

#include <cstdarg>
#include <string>
#include <string_view>

// Receives each piece of text as it would be written to standard output.
using OutputCallback = void (*)(void* context, std::string_view text);

struct OutputSink {
    OutputCallback write = nullptr;  // null: the text is dropped
    void* context = nullptr;
};

// Writes `text` to the calling thread's sink (standard output when none is
// installed). `flush` flushes standard output afterwards.
void writeOutput(std::string_view text, bool flush = false);

// The text that vprintf would write for `format` and `args` (which it uses up).
std::string formatArguments(const char* format, va_list args);

// printf-style text to the calling thread's sink.
void printOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes standard output when it is the calling thread's sink.
void flushOutput();

// True when the calling thread's output goes nowhere: a caller may then skip
// formatting it.
bool outputDropped();

// Installs `sink` for the calling thread while it lives; the previous sink
// comes back afterwards.
class ScopedOutputSink {
public:
    explicit ScopedOutputSink(const OutputSink& sink);
    ~ScopedOutputSink();
    ScopedOutputSink(const ScopedOutputSink&) = delete;
    ScopedOutputSink& operator=(const ScopedOutputSink&) = delete;

private:
    const OutputSink* previous_;
    OutputSink sink_;
};
