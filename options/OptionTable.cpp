/*
 * Defines the program's global option objects with their ranges, defaults and help texts, and
 * lists them for the command line. Each object registers itself when constructed, but
 * runCommandLine then replaces the registry with the result of commandLineOptions, so that list
 * decides which options are recognised, in which order they are offered an argument and how they
 * are ordered within a help group. A new option therefore needs both a definition and an entry in
 * the list. After parsing, the rest of the program reads the settings from the value held in each
 * object.
 */
#include "options/OptionTable.hpp"

namespace Solvers {

namespace {
// The largest 32-bit int, which is also the largest number the int conversion accepts. 2147483648
// is therefore reported as not an integer rather than as out of range.
constexpr int kIntMax = 2147483647;
constexpr IntRange kNonNegative{0, kIntMax};
// Both ends are excluded, so 0 and 1 are refused while 0.5 passes. The tolerance for inclusive
// ends plays no part here.
constexpr DoubleRange kOpenUnit{0.0, 1.0, false, false};
}  // namespace

// The seed has no short name: a single letter for it was never settled and
// every option that has one keeps its own.
IntOption seed("solver", "seed", 0, "Random seed initialization (srand()).", kNonNegative, 0);
// False here; main switches it on before parsing, so the effective default is on.
BoolOption preproc("Global", "preproc", 'p', "Should the Cliquemodel be preprocessed?", false);
// Valued options match by prefix, so -maxiter 5 would set this one to 5. A new option whose name
// starts with "maxit" must stand before it in the list below to be reached.
IntOption maxit("solver", "maxit", 0, "Maximum number of Iterations.", kNonNegative, kIntMax);
// Seconds of wall time: the run ends, with its result lines, within one
// second more. The CDCL start may use the first half (a tenth when the file
// has no hard clauses); then the search starts from the greedy assignment.
IntOption timeout("solver", "timeout", 'z', "Maximum seconds.", kNonNegative, kIntMax);
// verbose, vv and vvv can share their first letters because bool options compare the whole
// argument: -vv does not match the short name -v. deriveVerbosity later raises the lower levels,
// so -vvv alone leaves all three true.
BoolOption verbose("Global", "verbose", 'v', "Print extended output.", false);
BoolOption vv("Global", "vv", 0, "Very verbose.", false);
// Accepted for compatibility; no file of the run is deleted because of it.
BoolOption tempdelete("Global", "tempdelete", 0, "Delete temporary files.", true);
BoolOption vvv("Global", "vvv", 0, "Very very verbose.", false);
// The short name claims every argument that begins with -o and has a value after it, just as 'z'
// does for timeout. An option whose name starts with either letter has to be listed earlier.
StringOption outsol("solver", "outsol", 'o', "", "");
DoubleOption geom("solver", "geom", "Geom para.", kOpenUnit, 0.75);
IntOption innermaxit("solver", "innermaxit", 0, "Maximal Number of Iterations in each Improve Step",
                     kNonNegative, 100);
IntOption maxstepsworse("solver", "maxstepsworse", 0,
                        "Max steps worse while solving. -1 means auto calc.", kNonNegative, 1000);
IntOption maxrandomclauses("solver", "maxrandomclauses", 0,
                           "Max number of random guesses of unsat clauses", kNonNegative, 1000);
IntOption perturbtoweights("solver", "perturbtoweights", 0,
                           "number of clauses from which the one with max weight is chosen ",
                           kNonNegative, 1);
// The braces give the minimum and maximum, both accepted: 0 to 3 pass and 4 is refused. A further
// choice needs a higher maximum here as well as a new entry in the help text.
IntOption calcinitsol("solver", "calcinitsol", 0,
                      "0=all lits false, 1=all lits true, 2=greedy init, 3=glucose.", {0, 3}, 3);
BoolOption autoparam("solver", "autoparam", 0,
                     "Do not automatical set params according to features and decision tree model.",
                     false);
// Parsed and range-checked; the local search keeps its plateau parameter at
// 0.01, the default of this option.
DoubleOption plateau("solver", "plateau",
                     "Para for geom distr for how many plateau search steps are performed",
                     kOpenUnit, 0.01);
// On by default, so only -noelim changes anything; -elim restates the default.
BoolOption elim("solver", "elim", 0,
                "Do elminiate all variables and clauses that the sat solver has found.", true);
IntOption maxstepsperturbtosat(
    "solver", "maxstepsperturbtosat", 0,
    "after how many iterations without improvements should perturb to sat be called", kNonNegative,
    500);
IntOption iterLimitGlucose("solver", "iterLimitGlucose", 0,
                           "iteration limit for glucose when called from perturb to sat",
                           kNonNegative, 500);
// The text is stored without any check at this stage. A path that begins with a dash is refused as
// a value, but the same path written with ./ in front is accepted.
StringOption initsol("solver", "initsol", 0, "Path to iniital solution if should be used", "");
IntOption approxtime("solver", "approxtime", 0, "factor of 10 000 for approxtime ", kNonNegative, 6);
BoolOption mse("Global", "mse", 0,
               "MaxSAT Evaluation output: an o line per improvement, one s line, a 0/1 v line, exit "
               "status 30/10/20/0, SIGTERM and SIGINT print the answer.",
               false);
// Under runCommandLine a refused value ends the run: -search 2 prints the range error, no other
// option takes -search, and the parser then reports it as an unknown flag and exits with status 1.
IntOption search("solver", "search", 0,
                 "Local search: 0 = the default search, 1 = dynamic clause weights with cached scores "
                 "(-maxit counts flips).",
                 {0, 1}, 0);
// The value is a request, not a record of what ran: by the rules in the help text a run with 1 may
// still use NuWLS. Those rules are repeated here only as text and must be kept in step with the
// search.
IntOption weighting("solver", "weighting", 0,
                    "Clause weighting of -search 1: 1 = SPB (default; soft weights grow together, the "
                    "strongest on most instances, but each update touches every soft clause, which is "
                    "slow with very many soft clauses and few hard ones), 0 = NuWLS (cheap updates, "
                    "for instances of very many soft clauses). SPB gives way to NuWLS without hard clauses "
                    "and where every soft clause is a unit and the soft weights take at most eight values "
                    "spanning a factor of 100 or more.",
                    {0, 1}, 1);
// 0 is a switch rather than a count, so the range has to keep 0 as its lower end.
IntOption restartflips("solver", "restartflips", 0,
                       "Flips without a new best after which -search 1 with SPB weighting restarts "
                       "from its best assignment with fresh clause weights (0 = never); NuWLS "
                       "weighting keeps its weights bounded and never restarts.",
                       kNonNegative, 5000000);
IntOption softlabels("solver", "softlabels", 0,
                     "Labels of an instance without hard clauses: 1 = a large unweighted one gets a "
                     "label per soft clause (default), 0 = with -search 1 it keeps its soft clauses "
                     "as they are (half the clauses and memory; the search then weighs it by NuWLS's "
                     "rules for instances without hard clauses, which often gains early and may end "
                     "higher on long runs).",
                     {0, 1}, 1);
// The thresholds 2000 and 2,000,000 appear here only as help text. Changing this string does not
// change when the phase starts.
BoolOption satimprove("solver", "satimprove", 0,
                      "When the search has gone 2000 steps (2,000,000 flips with -search 1) without a "
                      "new best and has run at least as long as the last SAT phase took (both doubled "
                      "after each phase that finds nothing), improve its best on the CDCL solver by solution-guided solves and a "
                      "linear search with a bound (which may prove it optimal), then search on from "
                      "the result.",
                      false);
BoolOption cores("solver", "cores", 0,
                 "At the same hand-overs as -satimprove (with it, after its phase), raise a lower bound on "
                 "the optimum by unsatisfiable cores of the CDCL solver (OLL with stratification, "
                 "weight-aware core extraction, core minimization, exhaustion, hardening (as unit "
                 "clauses too), groups of soft clauses of which at most one can hold, and a "
                 "linear search over the objective the cores reformulated once they stall): each rise "
                 "is logged as \"lower bound N\", models found on the way go to the search, and the "
                 "run ends when the bound reaches the best cost (proved optimal). While the search "
                 "finds nothing, the phase takes the larger share of the time. It is off on an instance "
                 "without hard clauses of its own of 500,000 literals or more (its solver would hold a "
                 "clause per soft clause).",
                 false);

// runCommandLine copies this value into Glucose::solverParameters after parsing and before the
// pipeline starts. Setting the option later has no effect on solvers unless it is copied again.
IntOption cdclmode("solver", "cdclmode", 0,
                   "CDCL solver configuration of every SAT-based step (start, repairs, SAT-based "
                   "improvement, core-guided phase): 0 = the default, 1 = restarts on glue averages, "
                   "rephasing (including a short local-search walk), three learnt-clause tiers and "
                   "vivification; these steps stay in its focused mode (its stable mode with target "
                   "phases serves stand-alone CNF solving, where it is faster on most satisfiable "
                   "instances).",
                   {0, 1}, 0);

// The returned list keeps a pointer to the caller's instanceFile, so that object must live as long
// as the registry is used.
std::vector<Option*> commandLineOptions(OrderedOption& instanceFile) {
    // Where two entries could match the same argument, the earlier one is asked first. Help sorts
    // by category and type text, so this order shows only among options that share both.
    return {&seed,       &preproc,          &maxit,         &timeout,
            &instanceFile, &verbose,        &vv,            &tempdelete,
            &vvv,        &outsol,           &geom,          &innermaxit,
            &maxstepsworse, &maxrandomclauses, &perturbtoweights, &calcinitsol,
            &autoparam,  &plateau,          &elim,          &maxstepsperturbtosat,
            &iterLimitGlucose, &initsol,    &approxtime,    &mse,
            &search,     &weighting,        &restartflips, &satimprove,
            &cores,      &cdclmode,         &softlabels};
}

}  // namespace Solvers
