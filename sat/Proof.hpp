#pragma once
// The DRAT proof of a refutation (Wetzler, Heule and Hunt, "DRAT-trim",
// 2014), in its text form: every clause the solver adds beyond the input
// formula is written as its literals followed by 0, every clause it
// deletes as "d", its literals and 0. Each added clause is implied by
// reverse unit propagation on the input clauses and the clauses added and
// not deleted before it (learnt, strengthened, vivified clauses and
// resolvents alike), so a checker can follow the solver's steps against the
// original formula. After an unsatisfiable answer the caller adds the empty
// clause (addEmptyClause): unit propagation on the clauses present then
// yields a conflict.
//
// Unit clauses the solver finds by propagation at level 0 are not written,
// as a checker finds them by propagation too, except when the clause that
// implied one is deleted (the unit is added first).
//
// The solver writes to a ProofWriter when its `proof` member points to
// one; without one, nothing is recorded.

#include "sat/Types.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

namespace Glucose {

class ProofWriter {
public:
    // Writes to `file` (owned by the caller, left open).
    explicit ProofWriter(std::FILE* file) : file_(file) {}
    ~ProofWriter() { flush(); }
    ProofWriter(const ProofWriter&) = delete;
    ProofWriter& operator=(const ProofWriter&) = delete;

    void addClause(const Literal* lits, uint32_t count) { write(false, lits, count); }
    void deleteClause(const Literal* lits, uint32_t count) { write(true, lits, count); }
    void addUnit(Literal l) { write(false, &l, 1); }
    void addEmptyClause() { write(false, nullptr, 0); }
    void flush();

private:
    void write(bool deletion, const Literal* lits, uint32_t count);

    std::FILE* file_;
    std::string buffer_;
};

}  // namespace Glucose
