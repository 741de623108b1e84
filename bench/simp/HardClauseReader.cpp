/*
 * Turns a DIMACS CNF or WCNF file, plain or gzip, into one set of hard clauses. Characters flow
 * from a buffered zlib stream through a one-character lookahead `c`, which the parsing loop and
 * its helpers share: on entry and exit it holds the first character not yet consumed. The problem
 * line must come before the clauses, because it decides whether each clause starts with a weight.
 */
#include "HardClauseReader.hpp"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>

namespace {

// Buffered character source over a gzip stream (plain files pass through).
class GzChars {
public:
    // Borrows the handle without closing it, so every return path of the reader has to call
    // gzclose itself.
    explicit GzChars(gzFile file) : file_(file) {}
    int next() {
        if (pos_ == len_) {
            len_ = gzread(file_, buffer_, sizeof buffer_);
            pos_ = 0;
            // Resetting len_ keeps it equal to pos_, so a further call after the end tries to
            // refill instead of indexing the buffer.
            if (len_ <= 0) { len_ = 0; return -1; }
        }
        // The cast keeps bytes from 128 up non-negative, so none is mistaken for the -1 end
        // marker.
        return static_cast<unsigned char>(buffer_[pos_++]);
    }

private:
    gzFile file_;
    char buffer_[1 << 20];
    int pos_ = 0;
    int len_ = 0;
};

// Newlines count as blanks here, so a clause may span several lines. For "-12 0" it sets negative,
// builds 1 then 12, and leaves `c` on the blank.
bool readNumber(GzChars& in, int& c, bool& negative, uint64_t& value) {
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = in.next();
    negative = false;
    if (c == '-') { negative = true; c = in.next(); }
    if (c < '0' || c > '9') return false;
    value = 0;
    while (c >= '0' && c <= '9') { value = value * 10 + static_cast<uint64_t>(c - '0'); c = in.next(); }
    return true;
}

void skipLine(GzChars& in, int& c) {
    while (c != '\n' && c != -1) c = in.next();
}

}  // namespace

bool readHardClauses(const std::string& path, HardClauseSet& result, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) { error = "cannot open " + path; return false; }
    // On the heap because the object contains its 1 MiB buffer.
    auto in = std::make_unique<GzChars>(file);
    result = HardClauseSet{};
    bool weighted = false, haveHeader = false;
    uint64_t top = 0;
    std::vector<int> clause;
    int c = in->next();
    while (c != -1) {
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = in->next();
        if (c == -1) break;
        if (c == 'c') { skipLine(*in, c); continue; }
        if (c == 'p') {
            std::string line;
            while (c != '\n' && c != -1) { line.push_back(static_cast<char>(c)); c = in->next(); }
            char format[16] = {0};
            long long vars = 0, clauses = 0;
            unsigned long long topWeight = 0;
            // "p cnf 3 2" fills three fields; "p wcnf 3 2 10" fills four and gives top 10, so
            // weight 10 marks a hard clause and weight 4 a soft one.
            int fields = std::sscanf(line.c_str(), "p %15s %lld %lld %llu", format, &vars, &clauses, &topWeight);
            if (fields >= 3 && std::strcmp(format, "cnf") == 0) {
                weighted = false;
            } else if (fields == 4 && std::strcmp(format, "wcnf") == 0) {
                weighted = true;
                top = topWeight;
            } else {
                gzclose(file);
                error = "malformed problem line in " + path;
                return false;
            }
            result.variableCount = static_cast<int>(vars);
            haveHeader = true;
            continue;
        }
        if (!haveHeader) { gzclose(file); error = "clause before problem line in " + path; return false; }
        bool negative = false;
        uint64_t value = 0;
        bool hard = true;
        if (weighted) {
            if (!readNumber(*in, c, negative, value)) break;
            hard = value == top;
        }
        clause.clear();
        for (;;) {
            if (!readNumber(*in, c, negative, value)) {
                gzclose(file);
                error = "unexpected character in " + path;
                return false;
            }
            if (value == 0) break;
            int literal = static_cast<int>(value);
            clause.push_back(negative ? -literal : literal);
            // Literals beyond the declared count raise it, so variableCount covers every variable
            // read, soft clauses included.
            if (literal > result.variableCount) result.variableCount = literal;
        }
        if (hard) {
            result.clauses.push_back(clause);
        } else {
            for (int d : clause) {
                const size_t v = static_cast<size_t>(d > 0 ? d : -d) - 1;
                // Grows only as far as the highest soft variable (literal -3 sets index 2), so the
                // vector can be shorter than variableCount.
                if (result.softVariable.size() <= v) result.softVariable.resize(v + 1, 0);
                result.softVariable[v] = 1;
            }
        }
    }
    gzclose(file);
    if (!haveHeader) { error = "no problem line in " + path; return false; }
    return true;
}
