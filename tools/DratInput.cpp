/*
 * Loads a CNF formula or a text DRAT proof into flat arrays: the literals of all clauses lie in
 * one vector, and a span per clause gives its start, size and line. Both readers pull the whole
 * file into memory and walk it with a Cursor, which counts lines for the messages, and both hand
 * the literals to readClause. Failures return false with a message in error; what was read before
 * that stays in the output.
 */
#include "tools/DratInput.hpp"

#include <zlib.h>

#include <limits>

namespace drat {

namespace {

// The whole file in memory (gzread also reads plain files as they are).
bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<char> block(1 << 20);
    int n;
    while ((n = gzread(file, block.data(), static_cast<unsigned>(block.size()))) > 0) {
        text.append(block.data(), static_cast<size_t>(n));
    }
    // gzread returns 0 at the end and a negative number on an error. The result is kept so that
    // the file is closed on both paths.
    const bool failed = n < 0;
    gzclose(file);
    if (failed) {
        error = "read error in " + path + " (a damaged gzip file?)";
        return false;
    }
    return true;
}

// A cursor over the text that counts lines.
struct Cursor {
    // Held by reference, so the text and the path must outlive the cursor.
    const std::string& text;
    const std::string& path;
    size_t position = 0;
    int64_t line = 1;

    bool atEnd() const { return position == text.size(); }
    // The '\0' at the end could also be a byte of the text, so callers that must tell them apart
    // ask atEnd().
    char peek() const { return atEnd() ? '\0' : text[position]; }

    // Skips blanks and line ends; returns at the next token or the end.
    void skipSpace() {
        while (!atEnd()) {
            const char c = text[position];
            if (c == '\n') {
                // This is the one place where the cursor counts lines. The other skips stop in
                // front of a line end, leaving it to be counted here.
                ++line;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
                return;
            }
            ++position;
        }
    }
    // Skips blanks, line ends and comment lines; false at the end.
    bool skipToToken() {
        for (;;) {
            skipSpace();
            if (atEnd()) return false;
            // Any token starting with c counts as a comment, but just between clauses, since
            // readClause does not come through here.
            if (peek() != 'c') return true;
            skipLine();
        }
    }
    // Stays on the current line, which keeps the fields of the problem line from spilling into the
    // next one.
    void skipBlanks() {
        while (!atEnd() && (text[position] == ' ' || text[position] == '\t')) ++position;
    }
    void skipLine() {
        while (!atEnd() && text[position] != '\n') ++position;
    }
    bool startsWord(const char* word) const {
        // Near the end of the text a shorter piece is compared, which simply does not match.
        return text.compare(position, std::char_traits<char>::length(word), word) == 0;
    }

    // An optionally signed decimal integer ending at a blank, a line end or
    // the end of the file; false when there is none or it does not fit.
    bool readInteger(int64_t& value) {
        // On failure the cursor returns here, so that messages can quote the whole token: 12x is
        // reported as such, not as x.
        const size_t start = position;
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            ++position;
        }
        value = 0;
        const size_t digits = position;
        while (!atEnd() && text[position] >= '0' && text[position] <= '9') {
            value = value * 10 + (text[position] - '0');
            ++position;
            // Testing after each digit keeps value far below the 64-bit limit. The bound applies
            // to the magnitude, so results lie between -2147483647 and 2147483647 and fit int32_t.
            if (value > std::numeric_limits<int32_t>::max()) {
                position = start;
                return false;
            }
        }
        const char c = peek();
        const bool ends = atEnd() || c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
                          c == '\f' || c == '\v';
        // The first test catches a lone minus sign or a token without leading digits, the second a
        // number with something attached.
        if (position == digits || !ends) {
            position = start;
            return false;
        }
        if (negative) value = -value;
        return true;
    }

    std::string at(const std::string& what) const {
        return path + " line " + std::to_string(line) + ": " + what;
    }
    // The token at the cursor, for messages.
    std::string token() const {
        // Takes at most 20 characters, so that a long run without blanks does not flood the
        // message.
        size_t end = position;
        while (end < text.size() && end - position < 20 && text[end] > ' ') ++end;
        std::string quoted(1, '"');
        quoted.append(text, position, end - position);
        quoted.push_back('"');
        return quoted;
    }
};

// Printable ASCII plus the same white space that skipSpace accepts.
bool isTextByte(unsigned char c) {
    return c >= 0x20 ? c < 0x7f : (c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v');
}

// Reads "lit lit ... 0" at the cursor into `literals`; `largest` bounds the
// variable numbers.
bool readClause(Cursor& in, std::vector<int32_t>& literals, ClauseSpan& span, int32_t largest,
                const char* bound, std::string& error) {
    // An offset rather than a pointer, because the shared vector may move as it grows. A clause
    // may run over several lines; its line is where reading began. A lone 0 gives an empty clause
    // of size 0. The deletion flag is left as the caller set it.
    span.begin = static_cast<uint32_t>(literals.size());
    span.line = in.line;
    for (;;) {
        in.skipSpace();
        if (in.atEnd()) {
            error = in.at("the last clause is not terminated by 0");
            return false;
        }
        int64_t literal;
        if (!in.readInteger(literal)) {
            error = in.at("expected a literal, found " + in.token());
            return false;
        }
        if (literal == 0) break;
        if (literal < -largest || literal > largest) {
            error = in.at("literal " + std::to_string(literal) + " exceeds " + bound);
            return false;
        }
        literals.push_back(static_cast<int32_t>(literal));
    }
    span.size = static_cast<uint32_t>(literals.size() - span.begin);
    // Checked after each clause, so the begin of the next one is known to fit 32 bits.
    if (literals.size() > std::numeric_limits<uint32_t>::max() / 2) {
        error = in.at("too many literals");
        return false;
    }
    return true;
}

}  // namespace

bool readCnf(const std::string& path, CnfInput& cnf, std::string& error) {
    std::string text;
    if (!readWholeFile(path, text, error)) return false;
    Cursor in{text, path};
    bool header = false;
    while (in.skipToToken()) {
        const char c = in.peek();
        // Before the header a '%' is not special and falls through to the missing problem line
        // error.
        if (c == '%' && header) {
            break;  // some benchmark files end with a '%' line
        } else if (c == 'p') {
            if (header) {
                error = in.at("second problem line");
                return false;
            }
            int64_t variables = -1, clauses = -1;
            ++in.position;
            in.skipBlanks();
            // The blank is part of the match, so that a longer word such as cnfx is refused, and
            // the four matched characters are skipped together.
            bool ok = in.startsWord("cnf ") || in.startsWord("cnf\t");
            if (ok) {
                in.position += 4;
                in.skipBlanks();
                ok = in.readInteger(variables);
                in.skipBlanks();
                ok = ok && in.readInteger(clauses);
                in.skipBlanks();
                // Nothing but blanks may follow the two counts: "p cnf 3 2 7" is refused.
                ok = ok && (in.atEnd() || in.peek() == '\n' || in.peek() == '\r');
            }
            if (!ok || variables < 0 || clauses < 0 || variables > kLargestProofVariable) {
                error = in.at("expected \"p cnf <variables> <clauses>\"");
                return false;
            }
            cnf.declaredVariables = static_cast<int32_t>(variables);
            // Kept as declared; the number of clauses read is the size of cnf.clauses.
            cnf.declaredClauses = clauses;
            header = true;
        } else if (!header) {
            error = in.at("clause before the problem line \"p cnf ...\"");
            return false;
        } else {
            ClauseSpan span;
            const std::string limit = "the declared " + std::to_string(cnf.declaredVariables) + " variables";
            if (!readClause(in, cnf.literals, span, cnf.declaredVariables, limit.c_str(), error)) return false;
            cnf.clauses.push_back(span);
        }
    }
    if (!header) {
        error = path + ": no problem line \"p cnf ...\"";
        return false;
    }
    return true;
}

bool readProof(const std::string& path, ProofInput& proof, std::string& error) {
    std::string text;
    if (!readWholeFile(path, text, error)) return false;
    // A binary proof starts with the byte 'a' or 'd' followed by non-text
    // bytes; say so instead of reporting a strange token.
    for (size_t i = 0; i < text.size() && i < 4096; ++i) {
        if (!isTextByte(static_cast<unsigned char>(text[i]))) {
            Cursor at{text, path, i, 1};
            for (size_t j = 0; j < i; ++j) at.line += text[j] == '\n';
            error = at.at("not a text proof (binary DRAT is not read; write the proof as text)");
            return false;
        }
    }
    Cursor in{text, path};
    const std::string bound = "the largest variable a proof may use (" +
                              std::to_string(kLargestProofVariable) + ")";
    while (in.skipToToken()) {
        const char c = in.peek();
        ClauseSpan span;
        if (c == 'd') {
            // A d as the last byte is treated as if a line end followed, which leads to the error
            // below.
            const char after = in.position + 1 < text.size() ? text[in.position + 1] : '\n';
            if (after != ' ' && after != '\t') {
                error = in.at("expected \"d\" and a blank before a deleted clause, found " + in.token());
                return false;
            }
            span.deletion = true;
            // Steps over the d alone; readClause skips the blank after it.
            ++in.position;
        }
        const int64_t line = in.line;
        if (!readClause(in, proof.literals, span, kLargestProofVariable, bound.c_str(), error)) return false;
        span.line = line;
        // Deletions count too, so largestVariable covers every literal in the proof, including
        // variables the formula does not have. The bound checked in readClause keeps the negation
        // from overflowing.
        for (uint32_t i = span.begin; i < span.begin + span.size; ++i) {
            const int32_t variable = proof.literals[i] < 0 ? -proof.literals[i] : proof.literals[i];
            if (variable > proof.largestVariable) proof.largestVariable = variable;
        }
        proof.steps.push_back(span);
    }
    return true;
}

}  // namespace drat
