/*
 * Parses a CNF file in one forward pass with a single byte of lookahead. A buffered source hands
 * out bytes, and the main loop looks at the next one to choose between blank, comment, problem
 * line and literal. Literals collect in a pending clause that a 0 moves into the formula. The
 * problem line must come before the first literal, since literals are checked against its variable
 * count. Errors leave the loop with a message, and the checks after it cover what only the end of
 * input can show.
 */
#include "tools/DimacsReader.hpp"

#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <limits>

namespace {

// Byte source over gzread in 1 MiB blocks (gzread also reads plain files).
class GzipBytes {
public:
    explicit GzipBytes(gzFile file) : file_(file), buffer_(1 << 20) {}
    int peek() {
        // Both positions start at 0, so the first call loads the first block. End of data and a
        // read error both come back as EOF; failed() tells them apart.
        if (position_ == filled_ && !refill()) return EOF;
        // The unsigned cast keeps byte 0xFF distinct from EOF and makes the result a valid
        // argument for isdigit and isspace.
        return static_cast<unsigned char>(buffer_[position_]);
    }
    int next() {
        const int c = peek();
        if (c != EOF) ++position_;
        return c;
    }
    bool failed() const { return failed_; }

private:
    bool refill() {
        const int n = gzread(file_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
        if (n < 0) failed_ = true;
        position_ = 0;
        filled_ = n > 0 ? static_cast<size_t>(n) : 0;
        return filled_ > 0;
    }
    gzFile file_;
    std::vector<char> buffer_;
    size_t position_ = 0;
    size_t filled_ = 0;
    bool failed_ = false;
};

std::string at(int64_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

bool readDimacsCnf(const std::string& path, CnfFormula& formula, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    GzipBytes in(file);
    int64_t line = 1;
    bool headerSeen = false;
    std::vector<int32_t> clause;
    bool ok = true;

    const auto skipLine = [&] {
        int c;
        while ((c = in.next()) != EOF && c != '\n') {
        }
        // The newline is consumed here, out of the main loop's sight, so it has to be counted
        // here.
        ++line;
    };
    // Reads an optionally signed decimal; false when none is there or it
    // does not fit in 32 bits.
    const auto readInteger = [&](int64_t& value) {
        bool negative = false;
        // Either sign is consumed, but only '-' sets the flag. A sign with no digit after it fails
        // on the next check.
        if (in.peek() == '-' || in.peek() == '+') negative = in.next() == '-';
        if (!std::isdigit(in.peek())) return false;
        value = 0;
        while (std::isdigit(in.peek())) {
            value = value * 10 + (in.next() - '0');
            // Checking after each digit keeps value far below the 64-bit limit however long the
            // number is. The accepted range is symmetric, so -2147483648 is refused and negating a
            // result still fits in 32 bits.
            if (value > std::numeric_limits<int32_t>::max()) return false;
        }
        if (negative) value = -value;
        const int c = in.peek();
        // The number must end at white space or the end of input, so "12x" is rejected instead of
        // being read as 12. The delimiter stays unread, which leaves a newline for the main loop
        // to count.
        return c == EOF || std::isspace(c);
    };
    const auto skipBlanks = [&] {
        while (in.peek() == ' ' || in.peek() == '\t' || in.peek() == '\r') in.next();
    };

    while (ok) {
        const int c = in.peek();
        if (c == EOF) break;
        if (c == '\n') {
            in.next();
            ++line;
        } else if (std::isspace(c)) {
            in.next();
        } else if (c == 'c' || (c == '%' && headerSeen)) {
            // Comments; a '%' line ends some benchmark files.
            if (c == '%') break;
            // The pending clause is left alone, so a clause may continue after a comment line.
            skipLine();
        } else if (c == 'p') {
            if (headerSeen) {
                error = at(line, "second problem line");
                ok = false;
                break;
            }
            in.next();
            skipBlanks();
            const char expected[] = "cnf";
            for (const char* e = expected; *e != '\0' && ok; ++e) {
                if (in.next() != *e) ok = false;
            }
            int64_t variables = 0;
            int64_t clauses = 0;
            skipBlanks();
            if (ok) ok = readInteger(variables) && variables >= 0;
            skipBlanks();
            if (ok) ok = readInteger(clauses) && clauses >= 0;
            skipBlanks();
            // Only peeks at the newline, so line still names the problem line if the message below
            // is needed.
            if (ok && in.peek() != '\n' && in.peek() != EOF) ok = false;
            if (!ok) {
                error = at(line, "expected \"p cnf <variables> <clauses>\"");
                break;
            }
            formula.declaredVariables = static_cast<int32_t>(variables);
            formula.declaredClauses = static_cast<int32_t>(clauses);
            formula.clauses.reserve(static_cast<size_t>(clauses));
            headerSeen = true;
        } else {
            if (!headerSeen) {
                error = at(line, "clause before the problem line \"p cnf ...\"");
                ok = false;
                break;
            }
            int64_t literal = 0;
            if (!readInteger(literal)) {
                error = at(line, "expected a literal");
                ok = false;
                break;
            }
            if (literal == 0) {
                // A 0 with no literals before it stores an empty clause, which no assignment
                // satisfies. Line ends play no part, so a clause may span lines and a line may
                // hold several clauses.
                formula.clauses.push_back(clause);
                clause.clear();
            } else if (std::llabs(literal) > formula.declaredVariables) {
                error = at(line, "literal " + std::to_string(literal) + " exceeds the declared " +
                                     std::to_string(formula.declaredVariables) + " variables");
                ok = false;
            } else {
                clause.push_back(static_cast<int32_t>(literal));
            }
        }
    }
    // Comes before the other end checks because a failed read looks like an early end of input,
    // which they would report as a missing problem line or an unfinished clause.
    if (ok && in.failed()) {
        error = "read error in " + path;
        ok = false;
    }
    if (ok && !headerSeen) {
        error = "no problem line \"p cnf ...\" in " + path;
        ok = false;
    }
    if (ok && !clause.empty()) {
        error = at(line, "last clause is not terminated by 0");
        ok = false;
    }
    // Errors after the file is opened set ok and break instead of returning, so they also reach
    // this close.
    gzclose(file);
    return ok;
}
