/* A program on the IPAMIR interface of the anymaxsat library: a small
 * scheduling question asked three times, each time with one more
 * constraint or assumption, printing the optimum after each solve.
 *
 * Variables 1..4 say "task i runs late"; each late task costs its weight.
 * Tasks 1 and 2 cannot both be on time (hard 1 | 2), nor can tasks 3 and 4
 * (hard 3 | 4). */

#include <inttypes.h>
#include <ipamir.h>
#include <stdio.h>

static void report(void* solver, int code) {
    printf("solve: %d", code);
    if (code == 20 || code == 30) {
        printf(", cost %" PRIu64 ", late:", ipamir_val_obj(solver));
        for (int32_t v = 1; v <= 4; ++v)
            if (ipamir_val_lit(solver, v) > 0) printf(" %d", v);
    }
    printf("\n");
}

int main(void) {
    void* solver = ipamir_init();
    printf("%s\n", ipamir_signature());
    const uint64_t weights[4] = {4, 3, 2, 6};
    for (int32_t v = 1; v <= 4; ++v) ipamir_add_soft_lit(solver, v, weights[v - 1]);
    ipamir_add_hard(solver, 1);
    ipamir_add_hard(solver, 2);
    ipamir_add_hard(solver, 0);
    ipamir_add_hard(solver, 3);
    ipamir_add_hard(solver, 4);
    ipamir_add_hard(solver, 0);
    report(solver, ipamir_solve(solver));

    /* Task 2 must be on time: assumed for one solve. */
    ipamir_assume(solver, -2);
    report(solver, ipamir_solve(solver));

    /* From now on task 3 must be on time as well, and task 2 gets cheaper. */
    ipamir_add_hard(solver, -3);
    ipamir_add_hard(solver, 0);
    ipamir_add_soft_lit(solver, 2, 1);
    report(solver, ipamir_solve(solver));

    ipamir_release(solver);
    return 0;
}
