#!/usr/bin/env python3
"""Runs every example of the README and of the help pages as a user would
copy it: each in a fresh scilab-cli session of its own, after the toolbox's
loader, from an empty working folder, twice: once with the virtual device on
(sono_virtualdevice("on") before the example), once on a JACK dummy server
at 48 kHz of its own whose devices are the only ones (ALSA sees none:
tests/alsa/no_devices.conf). Each JACK session runs with its server in a
/dev/shm of its own (tests/private_shm.sh), so that sessions side by side
never share JACK's registry; where no private /dev/shm can be had, the JACK
sessions run one at a time. An example passes when it ends without an error
within 60 s of its first line; a session that libjack's notification thread
brought down (a race of that library, see crashed_in_libjack) runs again, and
its row says so. An example whose block says
`// needs: REASON` is not run, and the table gives the reason; the guide's
(help/en_US/sono.xml), one for each common job, may not say so.

Prints one row per example (its outcome on each side, the reason of a
skipped one), then the output of each failed session; exits non-zero when
any example failed.
  usage: run.py SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR [EXAMPLE ...]
  SONO_EXAMPLES_JOBS: sessions at once (default: the processors, 2 to 6)
"""
import concurrent.futures
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import extract  # noqa: E402

EXAMPLE_BOUND = 60  # seconds from an example's first line to its end
START_BOUND = 120  # seconds for Scilab and the loader, before the example
START_TRIES = 3  # a session that never got to its example is started again
LIBJACK_TRIES = 3  # a session that libjack's own thread brought down runs again
JACK_RATE = 48000
SIDES = ("virtual", "JACK 48 kHz")
GUIDE = "help/en_US/sono.xml"  # its examples, one per common job, never skip


def quote(text):
    return text.replace('"', '""').replace("'", "''")


class Run:
    """What every session of this run shares: the Scilab, the toolbox, a
    scratch folder, and the counter that names its JACK servers."""

    def __init__(self, scilab, root, libdir):
        self.scilab = scilab
        self.root = os.path.abspath(root)
        self.libdir = os.path.abspath(libdir)
        self.scratch = tempfile.mkdtemp(prefix="sono-examples-")
        self.no_devices = os.path.join(self.root, "tests", "alsa", "no_devices.conf")
        self.lock = threading.Lock()
        self.servers = 0
        self.private_shm = os.path.join(self.root, "tests", "private_shm.sh")
        # Without a private /dev/shm for each, JACK sessions take turns.
        self.jack_turns = None if can_make_private_shm(self.private_shm) else threading.Lock()

    def server_name(self):
        # sono-LABEL-PID-N as the fixtures name theirs; jack_lsp fails on
        # some names of 24 characters or more.
        with self.lock:
            self.servers += 1
            return "sono-ex-%d-%d" % (os.getpid(), self.servers)


class Outcome:
    def __init__(self, passed, text, log=""):
        self.passed = passed
        self.text = text
        self.log = log


def can_make_private_shm(private_shm):
    env = dict(os.environ)
    env.pop("SONO_PRIVATE_SHM", None)
    said = subprocess.run([private_shm, "true"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return said.returncode == 0 and b"cannot make a private /dev/shm" not in said.stderr


def start_jack(name, folder):
    """jackd -n NAME on the dummy driver at JACK_RATE, once its ports exist;
    (process, None), or (None, what it said) when it did not start."""
    log_path = os.path.join(folder, "jackd.log")
    log = open(log_path, "wb")
    jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", str(JACK_RATE),
                              "-p", "256", "-C", "2", "-P", "2"],
                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    # 60 s: far beyond what jackd needs on a loaded machine.
    deadline = time.monotonic() + 60
    while True:
        ports = subprocess.run(["timeout", "10", "jack_lsp", "-s", name], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL).stdout.decode(errors="replace").split()
        if "system:capture_1" in ports and "system:playback_1" in ports:
            return jackd, None
        if jackd.poll() is not None or time.monotonic() > deadline:
            stop_jack(jackd)
            with open(log_path, errors="replace") as said:
                return None, "jackd -n %s did not start; it said:\n%s" % (name, said.read())
        time.sleep(0.05)


def stop_jack(jackd):
    # SIGTERM: a server ended so removes its entry from JACK's registry.
    jackd.terminate()
    try:
        jackd.wait(20)
    except subprocess.TimeoutExpired:
        jackd.kill()
        jackd.wait()


def session_script(run, folder, example_file, virtual):
    """The session: the loader, the side's setting, then the example as it
    stands. Files mark where the example begins and ends, since Scilab's
    output reaches a pipe only at its exit."""
    lines = ['sono_libdir = "%s"; exec("%s/loader.sce", -1); clear sono_libdir;' % (quote(run.libdir), quote(run.root))]
    if virtual:
        lines.append('sono_virtualdevice("on");')
    lines += [
        'mputl("", "%s/begun");' % quote(folder),
        "try",
        '    exec("%s", -1);' % quote(example_file),
        "catch",
        '    mputl(lasterror(), "%s/error");' % quote(folder),
        "    exit(1);",
        "end",
        'mputl("", "%s/ended");' % quote(folder),
        "exit(0);",
    ]
    path = os.path.join(folder, "session.sce")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def run_session(scilab, folder, script, env):
    """One try: (begun, seconds of the example or None, exit status or None
    when it had to be killed, what it printed)."""
    begun_file = os.path.join(folder, "begun")
    ended_file = os.path.join(folder, "ended")
    for stale in (begun_file, ended_file, os.path.join(folder, "error")):
        if os.path.exists(stale):
            os.remove(stale)
    with open(os.path.join(folder, "output.log"), "wb") as log:
        process = subprocess.Popen([scilab, "-nb", "-quit", "-f", script], cwd=os.path.join(folder, "work"),
                                   env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        launched = time.monotonic()
        begun = ended = None
        status = None
        while True:
            status = process.poll()
            now = time.monotonic()
            if begun is None and os.path.exists(begun_file):
                begun = now
            if ended is None and os.path.exists(ended_file):
                ended = now
            if status is not None:
                break
            if (begun is None and now - launched > START_BOUND) or (begun is not None and now - begun > EXAMPLE_BOUND):
                kill_group(process)
                status = None
                break
            time.sleep(0.05)
    # A file seen only after the exit: the example's time is unknown to
    # within the last poll, and counted from the exit.
    if begun is None and os.path.exists(begun_file):
        begun = time.monotonic()
    if ended is None and os.path.exists(ended_file):
        ended = time.monotonic()
    with open(os.path.join(folder, "output.log"), errors="replace") as f:
        printed = f.read()
    seconds = ended - begun if begun is not None and ended is not None else None
    return begun is not None, seconds, status, printed


def run_example(run, example, code_file, side):
    virtual = side == SIDES[0]
    folder = os.path.join(run.scratch, "%s.%s" % (example.name, "virtual" if virtual else "jack"))
    for sub in ("work", "home", "tmp"):
        os.makedirs(os.path.join(folder, sub))
    env = dict(os.environ, HOME=os.path.join(folder, "home"), TMPDIR=os.path.join(folder, "tmp"),
               ALSA_CONFIG_PATH=run.no_devices, JACK_NO_START_SERVER="1", LANG="C.UTF-8")
    env.pop("SONO_VERBOSE", None)
    env.pop("DISPLAY", None)
    # On the virtual side JACK_DEFAULT_SERVER names a server that does not run.
    env["JACK_DEFAULT_SERVER"] = run.server_name()
    script = session_script(run, folder, code_file, virtual)
    if virtual:
        return run_tries(run.scilab, folder, script, env)
    if run.jack_turns is not None:
        with run.jack_turns:
            return run_with_jack(run.scilab, folder, script, env)
    # The session and its server in a /dev/shm of their own: this program
    # again, as the child of tests/private_shm.sh (which makes a new one only
    # where it is not already inside one).
    env.pop("SONO_PRIVATE_SHM", None)
    with open(os.path.join(folder, "session.json"), "w") as f:
        json.dump({"scilab": run.scilab, "script": script, "env": env}, f)
    child = subprocess.run([run.private_shm, sys.executable, os.path.abspath(__file__), "--jack-session", folder],
                           env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    result = os.path.join(folder, "outcome.json")
    if not os.path.exists(result):
        return Outcome(False, "FAIL: no outcome", child.stdout.decode(errors="replace"))
    with open(result) as f:
        outcome = json.load(f)
    return Outcome(outcome["passed"], outcome["text"], outcome["log"])


def jack_session(folder):
    """The JACK side of one example, inside its own /dev/shm: writes its
    outcome into FOLDER/outcome.json."""
    with open(os.path.join(folder, "session.json")) as f:
        session = json.load(f)
    outcome = run_with_jack(session["scilab"], folder, session["script"], session["env"])
    with open(os.path.join(folder, "outcome.json"), "w") as f:
        json.dump({"passed": outcome.passed, "text": outcome.text, "log": outcome.log}, f)


def run_with_jack(scilab, folder, script, env):
    jackd, said = start_jack(env["JACK_DEFAULT_SERVER"], folder)
    if jackd is None:
        return Outcome(False, "FAIL: no JACK", said)
    try:
        return run_tries(scilab, folder, script, env)
    finally:
        stop_jack(jackd)


def crashed_in_libjack(printed):
    """Whether Scilab's report of a fatal signal shows a call stack that is
    libjack's alone: the notification thread of JACK 1.9's client library
    walks its list of ports while the main thread registers or unregisters
    one (jackaudio/jack2 issues 216 and 340, not mended upstream), and a
    loaded machine widens that window. PortAudio's ports are its own, so no
    caller of PortAudio can close it; a stack with a frame of the toolbox or
    of PortAudio is never this."""
    for report in printed.split("Call stack:")[1:]:
        frames = [line for line in report.split("End of stack")[0].splitlines() if line.strip()]
        if (frames and "libjack.so" in frames[0]
                and not any(lib in line for line in frames for lib in ("libsono", "libportaudio"))):
            return True
    return False


def run_tries(scilab, folder, script, env):
    """The session, started again where Scilab never got to the example, or
    where libjack's own thread brought it down (said in the outcome)."""
    starts = libjack_crashes = 0
    while True:
        begun, seconds, status, printed = run_session(scilab, folder, script, env)
        if status not in (None, 0) and crashed_in_libjack(printed) and libjack_crashes < LIBJACK_TRIES:
            libjack_crashes += 1
            with open(os.path.join(folder, "libjack-crash-%d.log" % libjack_crashes), "w") as f:
                f.write(printed)
            continue
        starts += 1
        if begun or status is not None or starts == START_TRIES:
            break
    error_file = os.path.join(folder, "error")
    error = ""
    if os.path.exists(error_file):
        with open(error_file, errors="replace") as f:
            error = " ".join(line.strip() for line in f if line.strip())
    warned = printed.count("WARNING:")
    if not begun:
        return Outcome(False, "FAIL: no start", printed)
    if status is None:
        return Outcome(False, "FAIL: > %d s" % EXAMPLE_BOUND, printed)
    if status != 0 or seconds is None:
        return Outcome(False, "FAIL: error", printed + ("\nerror: " + error if error else "")
                       + "\nexit status %d" % status)
    text = "ok %.1f s" % seconds
    if warned:
        text += ", %d warning%s" % (warned, "s" if warned > 1 else "")
    if libjack_crashes:
        text += ", libjack crashed %dx" % libjack_crashes
    return Outcome(True, text, printed)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--jack-session":
        jack_session(sys.argv[2])
        return
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    run = Run(*sys.argv[1:4])
    wanted = set(sys.argv[4:])
    examples = [e for e in extract.all_examples(run.root) if not wanted or e.name in wanted]
    if not examples:
        sys.exit("no example found")
    code_dir = os.path.join(run.scratch, "examples")
    os.makedirs(code_dir)
    jobs = int(os.environ.get("SONO_EXAMPLES_JOBS", "0")) or min(6, max(2, os.cpu_count() or 2))
    started = time.monotonic()
    outcomes = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {}
        for example in examples:
            code_file = os.path.join(code_dir, example.name + ".sce")
            with open(code_file, "w", encoding="utf-8") as f:
                f.write(example.code)
            for side in SIDES:
                if example.needs:
                    outcomes[(example.name, side)] = Outcome(True, "skipped")
                else:
                    futures[(example.name, side)] = pool.submit(run_example, run, example, code_file, side)
        for key, future in futures.items():
            outcomes[key] = future.result()

    # The guide's examples are those of the common jobs: each must run.
    for e in examples:
        if e.needs and e.where.startswith(GUIDE):
            for side in SIDES:
                outcomes[(e.name, side)] = Outcome(False, "FAIL: skipped", "the guide's examples must run: " + e.needs)

    width = max(len(e.name) for e in examples)
    column = max([20] + [len(o.text) for o in outcomes.values()])
    header = "%-*s  %-*s  %-*s  %s" % (width, "example", column, SIDES[0], column, SIDES[1], "reason (skipped) / source")
    print(header)
    print("-" * len(header))
    for e in examples:
        print("%-*s  %-*s  %-*s  %s" % (width, e.name, column, outcomes[(e.name, SIDES[0])].text,
                                        column, outcomes[(e.name, SIDES[1])].text, e.needs or e.where))
    failed = [(e, side) for e in examples for side in SIDES if not outcomes[(e.name, side)].passed]
    for e, side in failed:
        print("\n--- %s on %s (%s): %s" % (e.name, side, e.where, outcomes[(e.name, side)].text))
        print("    the example:")
        print("".join("    | " + line + "\n" for line in e.code.splitlines()), end="")
        print("    what the session printed:")
        print("".join("    " + line + "\n" for line in outcomes[(e.name, side)].log.splitlines()[-40:]), end="")
    ran = sum(1 for key in futures)
    skipped = sum(1 for e in examples if e.needs)
    print("\nexamples: %d examples, %d sessions run, %d failed, %d examples skipped, in %d s (%d at once)"
          % (len(examples), ran, len(failed), skipped, time.monotonic() - started, jobs))
    if not failed:
        shutil.rmtree(run.scratch, ignore_errors=True)
    else:
        print("the sessions' folders: " + run.scratch)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
