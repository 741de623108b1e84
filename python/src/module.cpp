// The Python binding: a thin layer over the C++ Solver. The solve runs on a
// thread of its own without the GIL, while the calling thread waits and
// looks for signals, so that Ctrl-C stops the solve and solve() returns the
// best result found.

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "anymaxsat/anymaxsat.hpp"

namespace py = pybind11;

namespace {

// How often the waiting thread looks for a signal.
constexpr auto kSignalInterval = std::chrono::milliseconds(20);

// Checks and converts one literal. Python's bool is a subclass of int, so it is refused by name;
// otherwise True would pass as literal 1.
int32_t literalOf(py::handle item) {
    if (!PyLong_Check(item.ptr()) || PyBool_Check(item.ptr()))
        throw py::type_error("a literal must be an int, not " + std::string(py::str(py::type::of(item))));
    int overflow = 0;
    // An int beyond long long sets overflow and raises no Python error, so the flag is tested
    // along with the range. The range is symmetric: -2147483648 is refused because its negation
    // does not fit in int32_t.
    const long long value = PyLong_AsLongLongAndOverflow(item.ptr(), &overflow);
    if (overflow != 0 || value < -INT32_MAX || value > INT32_MAX)
        throw py::value_error("literal " + std::string(py::str(item)) + " is beyond +-2147483647");
    if (value == 0) throw py::value_error("literal 0 inside a clause (0 only ends a clause in a file)");
    return static_cast<int32_t>(value);
}

// Takes any iterable, a generator included, and walks it once. str and bytes are iterable too, so
// they are refused first, with a message about the clause and not about its first item. An empty
// iterable gives an empty clause.
std::vector<int32_t> clauseOf(py::handle clause) {
    if (py::isinstance<py::str>(clause) || py::isinstance<py::bytes>(clause) || !py::isinstance<py::iterable>(clause))
        throw py::type_error("a clause must be a list of int literals, not " +
                             std::string(py::str(py::type::of(clause))));
    std::vector<int32_t> literals;
    for (py::handle item : clause) literals.push_back(literalOf(item));
    return literals;
}

uint64_t weightOf(py::handle weight) {
    if (!PyLong_Check(weight.ptr()) || PyBool_Check(weight.ptr()))
        throw py::type_error("a weight must be an int, not " + std::string(py::str(py::type::of(weight))));
    // A negative or too large int returns all ones with an error set. All ones is also the valid
    // weight 2**64 - 1, so only the error indicator tells the two apart. It is cleared before
    // str() runs Python code for the message.
    const unsigned long long value = PyLong_AsUnsignedLongLong(weight.ptr());
    if (PyErr_Occurred() != nullptr) {
        PyErr_Clear();
        throw py::value_error("weight " + std::string(py::str(weight)) + " is not in 0 .. 2**64 - 1");
    }
    return value;
}

const char* statusName(anymaxsat::Status status) {
    switch (status) {
        case anymaxsat::Status::Optimum: return "optimum";
        case anymaxsat::Status::Feasible: return "feasible";
        case anymaxsat::Status::Infeasible: return "infeasible";
        // Leaves the switch for the final return, which also covers a value outside the
        // enumerators.
        case anymaxsat::Status::Unknown: break;
    }
    return "unknown";
}

struct PyResult {
    std::string status;
    uint64_t cost = 0;
    uint64_t lower_bound = 0;
    std::vector<int32_t> model;  // signed literals, variable 1 first
};

// Signed literals, variable 1 first.
std::vector<int32_t> literalsOf(const std::vector<bool>& model) {
    std::vector<int32_t> literals;
    literals.reserve(model.size());
    // Index v - 1 holds variable v: {true, false, true} becomes 1, -2, 3.
    for (size_t v = 1; v <= model.size(); ++v)
        literals.push_back(model[v - 1] ? static_cast<int32_t>(v) : -static_cast<int32_t>(v));
    return literals;
}

struct PyImprovement {
    uint64_t cost = 0;
    double seconds = 0;
    uint64_t lower_bound = 0;
    std::optional<std::vector<int32_t>> model;  // with with_model=True
};

// Holds one library solver for the life of the Python object. Arguments are converted before the
// library is called, so a bad literal or weight throws with nothing added.
class PySolver {
public:
    void addHard(py::handle clause) { solver_.add_hard(clauseOf(clause)); }
    void addSoft(py::handle clause, py::handle weight) { solver_.add_soft(clauseOf(clause), weightOf(weight)); }
    void read(const std::string& path) { solver_.read(path); }
    // Can be called from another Python thread during solve(), which gives up the GIL while it
    // waits.
    void interrupt() { solver_.interrupt(); }
    int32_t numVars() const { return solver_.num_vars(); }
    size_t numHard() const { return solver_.num_hard(); }
    size_t numSoft() const { return solver_.num_soft(); }

    PyResult solve(std::optional<double> timeout, std::optional<uint64_t> flips, const std::string& options,
                   std::optional<py::function> onImprove, std::optional<py::function> onLog, bool withModel) {
        // Starts from the defaults on each call, so a limit given to one solve does not carry over
        // to the next.
        anymaxsat::Limits limits;
        if (timeout) limits.seconds = *timeout;
        if (flips) limits.flips = *flips;
        solver_.set_limits(limits);
        solver_.set_options(options);
        // The first exception raised by the improvement callback, kept here until the worker has
        // ended. The callback refers to this local, so the handler is removed before solve()
        // returns its result.
        std::optional<py::error_already_set> callbackError;
        if (onImprove) {
            py::function callback = *onImprove;
            solver_.on_improve(
                [this, callback, &callbackError](const anymaxsat::Improvement& improvement) {
                    std::optional<std::vector<int32_t>> model;
                    // Plain C++ work, done before the GIL is taken so that other Python threads
                    // are not held up by a large model.
                    if (improvement.model != nullptr) model = literalsOf(*improvement.model);
                    py::gil_scoped_acquire gil;
                    // Improvements may still arrive between the interrupt and the end of the
                    // solve; they are dropped, and the first error stays the one reported.
                    if (callbackError) return;
                    try {
                        callback(PyImprovement{improvement.cost, improvement.seconds, improvement.lower_bound,
                                               std::move(model)});
                    } catch (py::error_already_set& error) {
                        // The error is stored, not thrown through the solver, and the solve is
                        // asked to stop. solve() raises it on the calling thread.
                        callbackError = std::move(error);
                        solver_.interrupt();
                    }
                },
                withModel ? anymaxsat::ImproveModel::Given : anymaxsat::ImproveModel::Omitted);
        } else {
            solver_.on_improve(nullptr);
        }
        if (onLog) {
            py::function callback = *onLog;
            solver_.on_log([callback](std::string_view text) {
                // Declared outside the try block, so the GIL is still held when a caught Python
                // error is destroyed. Such an error is dropped and the solve goes on.
                py::gil_scoped_acquire gil;
                try {
                    callback(std::string(text));
                } catch (py::error_already_set&) {
                }
            });
        } else {
            solver_.on_log(nullptr);
        }

        std::optional<anymaxsat::Result> result;
        std::exception_ptr failure;
        {
            // The callbacks take the GIL on the worker thread. If this thread kept it while
            // waiting, the first callback would block forever.
            py::gil_scoped_release release;
            std::mutex lock;
            std::condition_variable finished;
            bool done = false;
            std::thread worker([&] {
                try {
                    result = solver_.solve();
                } catch (...) {
                    // An exception leaving a thread function would end the process, so it is
                    // carried over to the calling thread.
                    failure = std::current_exception();
                }
                // Setting done under the lock keeps the wake-up from falling between the waiter's
                // test and its sleep.
                std::lock_guard<std::mutex> guard(lock);
                done = true;
                finished.notify_all();
            });
            for (;;) {
                {
                    std::unique_lock<std::mutex> guard(lock);
                    // Returns the value of done: true ends the loop, false after the interval
                    // leads to a signal check. The lock is released before the GIL is requested,
                    // so the worker can finish meanwhile.
                    if (finished.wait_for(guard, kSignalInterval, [&] { return done; })) break;
                }
                py::gil_scoped_acquire gil;
                // Ctrl-C (KeyboardInterrupt) stops the solve, which then
                // returns its best.
                if (PyErr_CheckSignals() != 0) {
                    PyErr_Clear();
                    // Only asks for a stop; the loop keeps waiting until the worker reports done.
                    solver_.interrupt();
                }
            }
            // After the join, result, failure and callbackError can be read without a lock.
            worker.join();
        }
        solver_.on_improve(nullptr);
        solver_.on_log(nullptr);
        // The callback's error goes before a failure of the solve. Past both lines result is set,
        // since the worker stores either a result or a failure.
        if (callbackError) throw *callbackError;
        if (failure) std::rethrow_exception(failure);
        PyResult out;
        out.status = statusName(result->status);
        out.cost = result->cost;
        out.lower_bound = result->lower_bound;
        out.model = literalsOf(result->model);
        return out;
    }

private:
    anymaxsat::Solver solver_;
};

}  // namespace

PYBIND11_MODULE(_anymaxsat, m) {
    m.doc() = "The anymaxsat library: an anytime weighted partial MaxSAT solver.";
    // Static because the translator below captures nothing yet uses both objects. With these
    // bases, Python code can also catch them as ValueError and RuntimeError.
    static py::exception<anymaxsat::Error> error(m, "Error", PyExc_ValueError);
    static py::exception<anymaxsat::BusyError> busy(m, "BusyError", PyExc_RuntimeError);
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // An exception matching neither handler leaves the translator, and pybind11 tries the
            // next one registered.
            if (p) std::rethrow_exception(p);
        } catch (const anymaxsat::BusyError& e) {
            busy(e.what());
        } catch (const anymaxsat::Error& e) {
            error(e.what());
        }
    });

    py::class_<PyImprovement>(m, "Improvement")
        .def_readonly("cost", &PyImprovement::cost)
        .def_readonly("seconds", &PyImprovement::seconds)
        .def_readonly("lower_bound", &PyImprovement::lower_bound)
        .def_readonly("model", &PyImprovement::model)
        .def("__repr__", [](const PyImprovement& i) {
            return "Improvement(cost=" + std::to_string(i.cost) + ", seconds=" + std::to_string(i.seconds) + ")";
        });
    py::class_<PyResult>(m, "Result")
        .def_readonly("status", &PyResult::status)
        .def_readonly("cost", &PyResult::cost)
        .def_readonly("lower_bound", &PyResult::lower_bound)
        .def_readonly("model", &PyResult::model)
        .def("__repr__", [](const PyResult& r) {
            return "Result(status='" + r.status + "', cost=" + std::to_string(r.cost) + ")";
        });
    // The arguments of solve() are keyword-only.
    py::class_<PySolver>(m, "Solver")
        .def(py::init<>())
        .def("add_hard", &PySolver::addHard, py::arg("clause"))
        .def("add_soft", &PySolver::addSoft, py::arg("clause"), py::arg("weight"))
        .def("read", &PySolver::read, py::arg("path"))
        .def("interrupt", &PySolver::interrupt)
        .def_property_readonly("num_vars", &PySolver::numVars)
        .def_property_readonly("num_hard", &PySolver::numHard)
        .def_property_readonly("num_soft", &PySolver::numSoft)
        .def("solve", &PySolver::solve, py::kw_only(), py::arg("timeout") = py::none(), py::arg("flips") = py::none(),
             py::arg("options") = "", py::arg("on_improve") = py::none(), py::arg("on_log") = py::none(),
             py::arg("with_model") = false);
}
