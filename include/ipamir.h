/* IPAMIR, the incremental MaxSAT interface of the MaxSAT Evaluations, as
 * anymaxsat implements it (libanymaxsat.a / libanymaxsat.so).
 *
 * Literals are non-zero DIMACS integers, |lit| <= INT32_MAX. A solver is in
 * one of the states INPUT, SAT, OPTIMAL, UNSAT or ERROR; each call below
 * says in which states it may be made and the state that follows.
 *
 * Between solves the library keeps the best assignment of the last solve
 * and starts the next solve from it when it satisfies every hard clause
 * and assumption of that solve; the CDCL solver is built afresh for every
 * solve (its learnt clauses are not kept). Solves run one at a time in a
 * process (the solver's run state is process-wide): ipamir_solve while
 * another solve runs in another thread returns 40 (ERROR).
 *
 * The terminate callback is called once as a solve begins, on the calling
 * thread, then every few milliseconds during the solve, from a thread of
 * the library. Without one, a solve runs until it proves
 * the optimum or the unsatisfiability of the hard clauses.
 *
 * IPAMIR has no call for the improvements during a solve: only the result
 * of each solve is read (ipamir_val_obj, ipamir_val_lit). The C++ API's
 * Solver::on_improve gives each improvement, with its assignment when asked
 * (include/anymaxsat/anymaxsat.hpp). */
#ifndef ANYMAXSAT_IPAMIR_H
#define ANYMAXSAT_IPAMIR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IPAMIR_API __attribute__((visibility("default")))

/* Name and version. Any state. */
IPAMIR_API const char* ipamir_signature(void);

/* A new solver, in state INPUT. */
IPAMIR_API void* ipamir_init(void);

/* Frees the solver; s is invalid afterwards. Any state. */
IPAMIR_API void ipamir_release(void* s);

/* Adds a literal to the hard clause being built; 0 ends the clause. Clauses
 * cannot be removed (use activation literals and assumptions).
 * INPUT/SAT/OPTIMAL/UNSAT -> INPUT. */
IPAMIR_API void ipamir_add_hard(void* s, int32_t lit_or_zero);

/* Declares lit soft: setting it true costs weight (the soft unit clause
 * -lit). Called again for the same literal it changes the weight; weight 0
 * removes it. A soft clause C of weight w is the hard clause (C | b) and b
 * soft with weight w. INPUT/SAT/OPTIMAL/UNSAT -> INPUT. */
IPAMIR_API void ipamir_add_soft_lit(void* s, int32_t lit, uint64_t weight);

/* Assumes lit for the next solve only; every solve clears the assumptions.
 * Assuming -lit of a soft literal lit hardens it. -> INPUT. */
IPAMIR_API void ipamir_assume(void* s, int32_t lit);

/* Solves the hard clauses under the assumptions, minimising the weight of
 * the true soft literals. Returns
 *   0  interrupted before any solution (-> INPUT),
 *  10  no solution exists (-> UNSAT),
 *  20  interrupted with a solution (-> SAT),
 *  30  optimal solution (-> OPTIMAL),
 *  40  unsupported call sequence: a hard clause not ended by 0, a literal 0
 *      or INT32_MIN given as soft literal or assumption, another solve
 *      running in the process (-> ERROR; ipamir_release stays valid).
 * Any defined state. */
IPAMIR_API int ipamir_solve(void* s);

/* The cost of the current solution. OPTIMAL/SAT, state unchanged. */
IPAMIR_API uint64_t ipamir_val_obj(void* s);

/* lit if it is true in the solution, -lit if false, 0 if its variable
 * occurs in no clause, soft literal or assumption. OPTIMAL/SAT, unchanged. */
IPAMIR_API int32_t ipamir_val_lit(void* s, int32_t lit);

/* The solver calls terminate(state) periodically during solve and stops
 * when it returns non-zero; a null terminate removes it. Any state,
 * unchanged. */
IPAMIR_API void ipamir_set_terminate(void* s, void* state, int (*terminate)(void* state));

#ifdef __cplusplus
}
#endif

#endif
