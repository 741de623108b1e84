// Fuzz target for the clause input of the C++ API (anymaxsat::Solver):
// hard and soft clauses with any literal and any 64-bit weight, option
// words good and bad, and solves with a small flip limit, in any order.
// Everything runs in the fuzzer's own process, since the library never ends
// it: bad input must come back as anymaxsat::Error, and every solve's
// result is checked against the clauses the solver took (its cost
// recomputed, every hard clause satisfied); anything else aborts.
//
// Input: a sequence of operations, each a byte and its operands.
//   op % 4 == 0: hard clause, length byte % 5, one byte per literal
//   op % 4 == 1: soft clause, the same and then 8 bytes of weight
//   op % 4 == 2: option words from a table (index byte)
//   op % 4 == 3: solve
// A literal byte b is variable b % 24 + 1 negated when b is odd, except
// 0x00 (literal 0), 0x80 (-2^31) and 0xFF (2^31 - 1, without solving
// afterwards: its bookkeeping would take gigabytes).
//
// Built without libFuzzer, a main replays the files named on its command
// line (the saved corpus runs as a unit test).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"
#include "FuzzReplay.hpp"

namespace {

struct Clause {
    std::vector<int32_t> literals;
    uint64_t weight;  // 0: hard
};

const char* const kOptionWords[] = {
    "",           "-search 1",   "-satimprove", "-calcinitsol 2", "-noelim -seed 3", "-calcinitsol 9",
    "-nosuchflag", "-maxit",     "-geom 2",     "file.wcnf",      "-mse",            "-search 1 -weighting 0",
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return position_ < size_; }
    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

int32_t literalOf(uint8_t b, bool& huge) {
    if (b == 0x00) return 0;
    if (b == 0x80) return INT32_MIN;
    if (b == 0xFF) {
        huge = true;
        return INT32_MAX;
    }
    const int32_t variable = b % 24 + 1;
    return b % 2 != 0 ? -variable : variable;
}

void checkResult(const std::vector<Clause>& clauses, const anymaxsat::Result& result) {
    if (result.status != anymaxsat::Status::Optimum && result.status != anymaxsat::Status::Feasible) return;
    uint64_t cost = 0;
    for (const Clause& clause : clauses) {
        bool satisfied = false;
        for (const int32_t literal : clause.literals) satisfied = satisfied || result.value(literal < 0 ? -literal : literal) == (literal > 0);
        if (satisfied) continue;
        if (clause.weight == 0) {
            std::fprintf(stderr, "the result falsifies a hard clause\n");
            std::abort();
        }
        cost += clause.weight;
    }
    if (cost != result.cost) {
        std::fprintf(stderr, "the result says cost %llu, the clauses %llu\n", static_cast<unsigned long long>(result.cost),
                     static_cast<unsigned long long>(cost));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    anymaxsat::Solver solver;
    solver.set_limits({.seconds = 0, .flips = 300});
    std::vector<Clause> clauses;
    bool huge = false;
    for (int operations = 0; in.more() && operations < 64; ++operations) {
        const uint8_t op = in.byte();
        try {
            if (op % 4 <= 1) {
                Clause clause{{}, 0};
                bool hugeHere = false;
                for (int n = in.byte() % 5; n > 0; --n) clause.literals.push_back(literalOf(in.byte(), hugeHere));
                if (op % 4 == 1) {
                    for (int k = 0; k < 8; ++k) clause.weight = clause.weight << 8 | in.byte();
                    solver.add_soft(clause.literals, clause.weight);
                    if (clause.weight == 0) continue;  // dropped
                } else {
                    solver.add_hard(clause.literals);
                }
                huge = huge || hugeHere;
                clauses.push_back(clause);
            } else if (op % 4 == 2) {
                solver.set_options(kOptionWords[in.byte() % (sizeof kOptionWords / sizeof kOptionWords[0])]);
            } else if (!huge) {
                checkResult(clauses, solver.solve());
            }
        } catch (const anymaxsat::Error&) {
        }
    }
    return 0;
}

#ifndef API_FUZZ_WITH_LIBFUZZER
// Replay mode: each argument is a saved input.
int main(int argc, char** argv) { return replayFuzzInputs(argc, argv, LLVMFuzzerTestOneInput); }
#endif
