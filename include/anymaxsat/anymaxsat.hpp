#pragma once
// anymaxsat as a library: an anytime solver for weighted partial MaxSAT.
//
// An instance is a set of hard clauses, which every solution satisfies,
// and soft clauses with positive 64-bit weights; the cost of an assignment
// is the weight of the soft clauses it falsifies. Literals are DIMACS
// integers: variable v true is v, false is -v, 1 <= v <= 2^31 - 1.
//
//   anymaxsat::Solver solver;
//   solver.add_hard({1, 2});
//   solver.add_soft({-1}, 3);
//   solver.add_soft({-2, 3}, 5);          // soft clauses need not be units
//   solver.set_options("-search 1");      // the program's option words
//   solver.set_limits({.seconds = 10});
//   anymaxsat::Result result = solver.solve();
//   if (result.status == anymaxsat::Status::Optimum) ... result.value(2) ...
//
// Solve is anytime: it searches until the limits (or an interrupt) stop it,
// until the cost is 0, or until a proof of optimality (option
// -satimprove can give one), and returns the best assignment found. Without
// limits and without such an end it runs until interrupt().
//
// Threads: the calls of one Solver are made by one thread at a time, except
// interrupt(), which any thread may call at any time. The solver's state
// during a solve is process-wide (its option table and run state): one solve
// runs at a time in the whole process, and solve() on another thread
// while one runs throws BusyError. Everything else (adding clauses, read,
// set_options) may run on several Solvers in several threads at once.
// A solve seeds the C library's rand() with its -seed (the search draws
// from it), which a caller that uses rand() itself should know.
//
// The library never ends the process, installs no signal handler and
// writes nothing to standard output or error: its log lines go to the
// callback given to on_log (none by default). Bad input is reported by an
// Error with the words the program would print, and the Solver stays usable.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#define ANYMAXSAT_API __attribute__((visibility("default")))

namespace anymaxsat {

// Bad input (a clause, a file, an option word, a limit); what() says what
// is wrong. The Solver is as before the call.
class ANYMAXSAT_API Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// solve() while another solve runs in the process.
class ANYMAXSAT_API BusyError : public Error {
public:
    using Error::Error;
};

enum class Status {
    Optimum,     // the cost is proved optimal (cost 0, or a proof)
    Feasible,    // an assignment satisfying every hard clause, not proved optimal
    Infeasible,  // the hard clauses are proved unsatisfiable
    Unknown,     // no assignment satisfying the hard clauses was found
};

// What a solve stops at besides its own end. Zero: no limit.
struct Limits {
    double seconds = 0;  // wall time from the start of solve()
    uint64_t flips = 0;  // iterations of the local search (flips with -search 1); at most 2^31 - 1
};

// An improvement during a solve: an assignment satisfying every hard
// clause that is cheaper than every one before it in this solve.
struct Improvement {
    uint64_t cost = 0;
    double seconds = 0;        // since the start of solve()
    uint64_t lower_bound = 0;  // the best proved lower bound on the optimum so far (0: none)
    // Only when the callback was installed with ImproveModel::Given (null
    // otherwise): the assignment of this improvement in the form of
    // Result::model, model[v - 1] the value of variable v, eliminated
    // variables restored as in the result. `cost` is then its cost on the
    // clauses as given, and it satisfies every hard clause. The vector is
    // the solver's and lives only during the callback: copy it to keep it.
    const std::vector<bool>* model = nullptr;
    // The value of variable `v` in `model` (false beyond it or without one).
    bool value(int32_t v) const {
        return model != nullptr && v >= 1 && static_cast<size_t>(v) <= model->size() && (*model)[v - 1];
    }
};

// Whether on_improve's callback gets the assignment of each improvement.
// Omitted costs the solve nothing. Given builds the assignment in the
// caller's variables at each delivered improvement (a pass over the
// instance, which is why it is asked for): the stage that found it is read,
// never changed, so the search and its result are the same either way.
// With Given, improvements that follow a delivery within nine times that
// delivery's duration (building, counting and the callback) are held back
// and come as one, the latest, with its own time: at the next delivery, or
// when the search ends, before solve() returns. The last improvement always
// comes.
enum class ImproveModel {
    Omitted,
    Given,
};

struct Result {
    Status status = Status::Unknown;
    uint64_t cost = 0;         // when Optimum or Feasible
    uint64_t lower_bound = 0;  // proved; the cost itself when Optimum
    // When Optimum or Feasible: model[v - 1] is the value of variable v,
    // for every variable up to the highest one in a clause or declared by a
    // file's p line (variables in no clause are false).
    std::vector<bool> model;
    // The value of variable `v` (false beyond the model).
    bool value(int32_t v) const { return v >= 1 && static_cast<size_t>(v) <= model.size() && model[v - 1]; }
};

class ANYMAXSAT_API Solver {
public:
    Solver();
    ~Solver();
    Solver(Solver&&) noexcept;
    Solver& operator=(Solver&&) noexcept;
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // A clause of non-zero literals, |literal| <= 2^31 - 1 (Error otherwise).
    // An empty hard clause makes the instance infeasible.
    void add_hard(std::span<const int32_t> clause);
    void add_hard(std::initializer_list<int32_t> clause) { add_hard(std::span(clause.begin(), clause.size())); }
    // Weight 0 drops the clause, as in a file.
    void add_soft(std::span<const int32_t> clause, uint64_t weight);
    void add_soft(std::initializer_list<int32_t> clause, uint64_t weight) {
        add_soft(std::span(clause.begin(), clause.size()), weight);
    }

    // Adds the clauses of a WCNF file (plain, gzip, xz or bzip2; with a
    // "p wcnf" or "p cnf" line or in the format without one), as the program
    // reads it. Error with the program's message when it cannot.
    void read(const std::string& path);
    void read(std::istream& in);

    // The highest variable of the instance (clauses and p lines).
    int32_t num_vars() const;
    size_t num_hard() const;
    size_t num_soft() const;

    // Option words of the program ("-search 1 -satimprove"), for the solves
    // to come; every option not named has its default. Checked at once:
    // Error naming the option for an unknown option, a value out of range
    // or a word that is no option. Not available: the help options and
    // -mse (the program's output form).
    void set_options(const std::string& words);
    void set_limits(const Limits& limits);

    // Called on the solving thread with each improvement; it may call
    // interrupt(). An exception it throws ends the solve and comes out of
    // solve(). With ImproveModel::Given each improvement carries its
    // assignment (Improvement::model); an improvement that a SAT-based phase
    // finds on a solver of its own (-satimprove on an instance without hard
    // clauses of its own and of more than 100,000 literals) then comes when
    // the phase hands its best to the search, with the time it was found,
    // once for the phase's best. (IPAMIR has no improvement callback; its
    // functions do not offer this.)
    void on_improve(std::function<void(const Improvement&)> callback, ImproveModel model = ImproveModel::Omitted);
    // Receives the log lines of the solves ("c ..." lines, each with its
    // line feed); none by default.
    void on_log(std::function<void(std::string_view)> callback);

    // Solves the instance as it stands; may be called again after adding
    // clauses. Each solve starts afresh.
    Result solve();

    // Stops the running solve at its next check point; it returns the best
    // assignment found. Without a running solve the next one stops at once.
    // Safe from any thread and from the callbacks.
    void interrupt();

    // Stops the solve when `terminate` returns true; asked once as a solve
    // begins, on the calling thread (so that even a solve that ends within
    // a few milliseconds asks it), then every few milliseconds from a
    // thread of the library while the solve runs.
    void set_terminate(std::function<bool()> terminate);

    struct State;  // the implementation's, opaque

private:
    std::unique_ptr<State> state_;
};

}  // namespace anymaxsat
