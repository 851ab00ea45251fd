#!/usr/bin/env python3
"""Ctrl-C in an interactive scilab-cli, driven through a pseudo-terminal as a
terminal drives it: pressed 1 s into a 10 s pa_playwav and a 10 s
pa_recordwav on a JACK dummy server, it gives the prompt back with
"NAME: interrupted." (no pause level, no partial result), and a 0.2 s
pa_playwav then plays in full.

    usage: ctrl_c.py SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR

The bounds are generous (a loaded machine passes); the figures are printed.
"""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROMPT_WAIT = 60.0  # seconds: Scilab's start and the loader on a loaded machine
RETURN_BOUND = 2.0  # seconds from Ctrl-C to the prompt; measured figures are far lower


class Session:
    def __init__(self, argv, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe(argv[0], argv, env)
        self.output = b""

    def read_until(self, pattern, timeout):
        """Reads until `pattern` (a regex on bytes) matches the output after
        the current mark; returns the time it matched, or fails."""
        deadline = time.monotonic() + timeout
        regex = re.compile(pattern)
        while True:
            match = regex.search(self.output, self.mark)
            if match:
                self.mark = match.end()
                return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                fail("no %r within %.0f s; Scilab printed:\n%s" %
                     (pattern, timeout, self.output[self.mark:].decode(errors="replace")))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    fail("Scilab ended; it printed:\n" + self.output[self.mark:].decode(errors="replace"))
                self.output += chunk

    mark = 0

    def send(self, text):
        os.write(self.fd, text.encode())

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)


def fail(message):
    print("FAIL " + message)
    sys.exit(1)


def start_jack(name):
    log = tempfile.TemporaryFile()
    jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000",
                              "-p", "256", "-C", "2", "-P", "2"],
                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 20
    while subprocess.call(["timeout", "10", "jack_lsp", "-s", name], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL) != 0:
        if jackd.poll() is not None or time.monotonic() > deadline:
            # SIGTERM: a server that got as far as JACK's registry leaves it.
            jackd.terminate()
            try:
                jackd.wait(10)
            except subprocess.TimeoutExpired:
                jackd.kill()
                jackd.wait()
            log.seek(0)
            fail("jackd did not start; it said:\n" + log.read().decode(errors="replace"))
        time.sleep(0.05)
    return jackd


def interrupt(session, command, name):
    """Runs `command`, presses Ctrl-C 1 s in; returns the seconds to the prompt."""
    session.send(command + "\r")
    time.sleep(1.0)
    pressed = time.monotonic()
    session.send("\x03")
    session.read_until(re.escape(name.encode()) + rb": interrupted\.", RETURN_BOUND + 10)
    back = session.read_until(rb"-->", RETURN_BOUND + 10)
    seconds = back - pressed
    text = session.output.decode(errors="replace")
    if "-1->" in text or "Type 'resume' or 'abort'" in text:
        fail("%s: Scilab entered its pause level" % name)
    if seconds > RETURN_BOUND:
        fail("%s: prompt %.3f s after Ctrl-C" % (name, seconds))
    print("%s: interrupted 1 s in, prompt %.3f s after Ctrl-C" % (name, seconds))
    return seconds


class Console:
    """An interactive scilab-cli on a pseudo-terminal beside a JACK dummy
    server of its own, with the toolbox loaded and `jack` set to the JACK
    device's number. ALSA sees the virtual device's file device only (its
    template, filled in with files of the test's own), never the system's
    configuration."""

    def __init__(self, scilab, root, libdir, label):
        server = "sono-%s-%d" % (label, os.getpid())
        self.work = tempfile.mkdtemp(prefix="sono-%s-" % label)
        conf = os.path.join(self.work, "asound.conf")
        with open(os.path.join(root, "etc", "virtual-device", "asound.conf.in")) as template:
            text = template.read()
        capture = os.path.join(self.work, "in.raw")
        open(capture, "wb").close()
        with open(conf, "w") as f:
            f.write(text.replace("@PLAYBACK_FILE@", os.path.join(self.work, "out.raw"))
                        .replace("@CAPTURE_FILE@", capture))
        env = dict(os.environ, JACK_NO_START_SERVER="1", JACK_DEFAULT_SERVER=server,
                   ALSA_CONFIG_PATH=conf, TERM="dumb")
        self.jackd = start_jack(server)
        self.session = Session([scilab, "-nb"], env)
        self.session.read_until(rb"-->", PROMPT_WAIT)
        self.session.send("sono_libdir = '%s'; exec('%s/loader.sce', -1); clear sono_libdir;\r" % (libdir, root))
        self.session.send('jack = find(pa_deviceinfo() == "system") - 1; mprintf("jack device %d\\n", jack);\r')
        self.session.read_until(rb"jack device [0-9]+", PROMPT_WAIT)
        self.session.read_until(rb"-->", PROMPT_WAIT)

    def close(self):
        self.session.close()
        self.jackd.terminate()
        self.jackd.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    scilab, root, libdir = sys.argv[1:4]
    console = Console(scilab, root, libdir, "ctrlc")
    session = console.session
    try:
        interrupt(session, "pa_playwav(zeros(10 * 48000, 2), 48000, jack)", "pa_playwav")
        interrupt(session, "y = pa_recordwav(10 * 48000, 48000, 2, jack)", "pa_recordwav")

        session.send('mprintf("y exists: %d\\n", bool2s(exists("y")));\r')
        session.read_until(rb"y exists: 0", 30)
        session.send('tic(); pa_playwav(zeros(0.2 * 48000, 2), 48000, jack); '
                     'mprintf("short play took %.3f s\\n", toc());\r')
        session.read_until(rb"short play took [0-9.]+ s", 30)
        took = float(re.findall(rb"short play took ([0-9.]+) s", session.output)[-1])
        if took < 0.2:
            fail("the 0.2 s play after the interrupts returned after %.3f s" % took)
        print("then a 0.2 s pa_playwav played in full: %.3f s" % took)
        session.send("exit\r")
        print("ctrl_c: 1 passed, 0 failed")
    finally:
        console.close()


if __name__ == "__main__":
    main()
