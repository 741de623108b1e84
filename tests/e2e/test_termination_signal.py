"""End-to-end tests of SIGTERM: silent end while the instance is read, and a
stopped local search that still prints a valid result; under -mse SIGTERM and
SIGINT, which end every stage with the s line (and the answer once there is
one), and a second signal that cannot cut the answer.

No test depends on timing. Each one waits for a state of the run that it
can observe (a line on stdout, the process blocked on a full pipe, the
handler running with SIGTERM masked) before it sends the next signal."""

import fcntl
import os
import signal
import struct
import subprocess
import termios
import time
import unittest

import e2e_support as e2e

ENDLESS = e2e.fixture("endless_search.wcnf")


def start(arguments):
    # Unbuffered, so that lines read before communicate() are not lost.
    return subprocess.Popen([e2e.BINARY] + arguments, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, bufsize=0)


def read_until(stream, text):
    """Reads lines until one contains `text`; returns everything read."""
    seen = b""
    while True:
        line = stream.readline()
        if not line:
            raise AssertionError("output ended before " + repr(text) + ":\n" + seen.decode())
        seen += line
        if text.encode() in line:
            return seen


def wait_for(condition):
    deadline = time.monotonic() + e2e.RUN_LIMIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("state not reached")
        time.sleep(0.001)


def proc_status_field(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return line.split()[1]
    return ""


def bytes_waiting(stream):
    buffer = fcntl.ioctl(stream.fileno(), termios.FIONREAD, struct.pack("i", 0))
    return struct.unpack("i", buffer)[0]


def sigterm_masked(pid):
    return int(proc_status_field(pid, "SigBlk"), 16) & (1 << (signal.SIGTERM - 1)) != 0


def sleeping(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "S"


def finish(process):
    out, err = process.communicate(timeout=e2e.RUN_LIMIT_SECONDS)
    return out, err


class TerminationSignalTest(unittest.TestCase):
    def test_sigterm_during_the_search_stops_it_and_the_result_is_printed(self):
        process = start(["-calcinitsol", "0", ENDLESS])
        head = read_until(process.stdout, "start with objective value:")
        process.send_signal(signal.SIGTERM)
        out, err = finish(process)
        run = e2e.Run(process.returncode, (head + out).decode("latin-1"), err.decode())
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.lines.count("c HH:MM:SS plan exit srsolver"), 1, run)
        self.assertEqual(len(run.o_lines()), 1, run)
        self.assertEqual(run.o_lines(), ["o 1"])
        e2e.check_result(self, ENDLESS, run.stdout, expect_cost=1)

    def test_sigterm_during_the_weighting_search_stops_it_and_the_result_is_printed(self):
        process = start(["-search", "1", "-calcinitsol", "0", ENDLESS])
        head = read_until(process.stdout, "weighting search: round 1 starts")
        process.send_signal(signal.SIGTERM)
        out, err = finish(process)
        run = e2e.Run(process.returncode, (head + out).decode("latin-1"), err.decode())
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.lines.count("c HH:MM:SS plan exit srsolver"), 1, run)
        self.assertEqual(run.o_lines(), ["o 1"])
        e2e.check_result(self, ENDLESS, run.stdout, expect_cost=1)

    def test_two_sigterms_during_the_search_end_like_one(self):
        # The run's stdout is a pipe of which the test keeps a write end.
        # Once the search runs (it prints nothing more on this instance), the
        # test fills the pipe, so the first handler blocks in its write with
        # SIGTERM masked; the second signal is then pending and is handled
        # as soon as the first handler returns, before the search can notice
        # the stop request.
        read_end, write_end = os.pipe()
        process = subprocess.Popen([e2e.BINARY, "-calcinitsol", "0", ENDLESS], stdout=write_end,
                                   stderr=subprocess.PIPE)
        reader = os.fdopen(read_end, "rb", buffering=0)
        head = read_until(reader, "start with objective value:")
        free = fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ) - bytes_waiting(reader)
        filler = b"#" * (free - 1) + b"\n"
        self.assertEqual(os.write(write_end, filler), len(filler))
        process.send_signal(signal.SIGTERM)
        wait_for(lambda: sigterm_masked(process.pid))
        process.send_signal(signal.SIGTERM)
        os.close(write_end)
        rest = reader.read()
        reader.close()
        err = process.stderr.read()
        process.stderr.close()
        process.wait(timeout=e2e.RUN_LIMIT_SECONDS)
        output = (head + rest.replace(filler, b"", 1)).decode("latin-1")
        run = e2e.Run(process.returncode, output, err.decode())
        self.assertEqual(run.status, 0, run)
        self.assertEqual(run.lines.count("c HH:MM:SS plan exit srsolver"), 2, run)
        self.assertEqual(run.o_lines(), ["o 1"])
        e2e.check_result(self, ENDLESS, run.stdout, expect_cost=1)


def signal_while_reading(testcase, arguments, number):
    """Runs the binary on a named pipe that is never closed, so the reader is
    still reading when signal `number` arrives; returns the exit status and
    the whole output, time stamps masked, after asserting that nothing went
    to standard error."""
    fifo = testcase.path("instance.wcnf")
    os.mkfifo(fifo)
    process = start(arguments + [fifo])
    writer = open(fifo, "w")  # returns once the reader has opened it
    writer.write("p wcnf 2 1000 10\n" + "10 1 2 0\n" * 500)
    writer.flush()
    head = read_until(process.stdout, "start maxsat solver")
    process.send_signal(number)
    out, err = finish(process)
    try:
        writer.close()
    except BrokenPipeError:
        pass
    testcase.assertEqual(err, b"")
    return process.returncode, e2e.mask((head + out).decode())


class SignalWhileReadingTest(e2e.TempDirTest):
    def test_sigterm_while_the_instance_is_read_ends_silently(self):
        status, output = signal_while_reading(self, ["-calcinitsol", "2"], signal.SIGTERM)
        self.assertEqual(status, 0)
        self.assertEqual(output, "c HH:MM:SS start maxsat solver\n")


class EvaluationSignalTest(e2e.TempDirTest):
    def test_either_signal_during_the_search_prints_the_answer(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number):
                process = start(["-mse", "-calcinitsol", "0", ENDLESS])
                head = read_until(process.stdout, "start with objective value:")
                process.send_signal(number)
                out, err = finish(process)
                run = e2e.Run(process.returncode, (head + out).decode("latin-1"), err.decode())
                self.assertEqual(run.status, 10, run)
                self.assertEqual(run.o_lines(), ["o 1"], run)
                self.assertEqual(run.s_lines(), ["s SATISFIABLE"], run)
                self.assertNotIn("plan exit", run.stdout)
                e2e.check_result(self, ENDLESS, run.stdout, expect_cost=1, status=10)

    def test_a_signal_while_the_instance_is_read_ends_with_unknown(self):
        status, output = signal_while_reading(self, ["-mse", "-calcinitsol", "2"], signal.SIGINT)
        self.assertEqual(status, 0)
        self.assertEqual(output, "c HH:MM:SS start maxsat solver\ns UNKNOWN\n")

    def test_signals_while_the_answer_is_written_do_not_cut_it(self):
        # 300000 declared variables make a v line longer than the pipe holds.
        # The test stops reading, so the run blocks in the middle of its
        # answer; then both signals come.
        instance = self.path("long.wcnf")
        with open(instance, "w") as f:
            f.write("p wcnf 300000 2 10\n1 1 0\n1 -1 0\n")
        read_end, write_end = os.pipe()
        process = subprocess.Popen([e2e.BINARY, "-mse", "-calcinitsol", "0", instance], stdout=write_end,
                                   stderr=subprocess.PIPE)
        os.close(write_end)
        reader = os.fdopen(read_end, "rb", buffering=0)
        head = read_until(reader, "start with objective value:")
        process.send_signal(signal.SIGTERM)
        # Asleep with more in the pipe than all lines before the answer take:
        # blocked in a write of the v line to the full pipe.
        wait_for(lambda: bytes_waiting(reader) > 32768 and sleeping(process.pid))
        process.send_signal(signal.SIGTERM)
        process.send_signal(signal.SIGINT)
        rest = reader.read()
        reader.close()
        err = process.stderr.read()
        process.stderr.close()
        process.wait(timeout=e2e.RUN_LIMIT_SECONDS)
        run = e2e.Run(process.returncode, (head + rest).decode("latin-1"), err.decode())
        self.assertEqual(run.status, 10, run.stdout[-300:])
        self.assertEqual(run.s_lines(), ["s SATISFIABLE"])
        (v_line,) = run.v_lines()
        self.assertEqual(len(v_line), 2 + 300000)
        e2e.check_result(self, instance, run.stdout, expect_cost=1, status=10)


if __name__ == "__main__":
    e2e.main()
