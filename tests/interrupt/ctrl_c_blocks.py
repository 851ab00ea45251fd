#!/usr/bin/env python3
"""Ctrl-C in an interactive scilab-cli (through a pseudo-terminal, as for
ctrl_c.py) while a block stream's command waits, on a JACK dummy server:

  - pa_write of 10 s into a half-second output queue, pressed 1 s in: the
    prompt is back within RETURN_BOUND with "pa_write: interrupted.", the
    stream still runs, and what it has taken of the block is a leading
    part of it, never all of it;
  - pa_read of 10 s, pressed 1 s in: the prompt is back within
    RETURN_BOUND with "pa_read: interrupted.", the stream still runs, and
    the next pa_read(4800) gives 4800 frames.

Each stream then stops with pa_stop() and pa_wait(), and pa_status() says
so. The figures are printed.

    usage: ctrl_c_blocks.py SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ctrl_c import Console, fail  # noqa: E402

RETURN_BOUND = 0.3  # seconds from Ctrl-C to the prompt: what a user at the console needs
WAIT = 30.0  # seconds for a command that does not wait on the stream
RATE = 48000
FRAMES = 10 * RATE  # 10 s: far more than either queue holds


def expect(session, command, pattern):
    """Runs `command`; returns the match of `pattern` (a regex on bytes) in
    what it printed, once the prompt is back."""
    start = session.mark
    session.send(command + "\r")
    session.read_until(pattern, WAIT)
    match = re.compile(pattern).search(session.output, start)
    session.read_until(rb"-->", WAIT)
    return match


def interrupt(session, command, name):
    """Runs `command`, presses Ctrl-C 1 s in; returns the seconds from the
    Ctrl-C to the prompt, which must be at most RETURN_BOUND."""
    session.send(command + "\r")
    time.sleep(1.0)
    pressed = time.monotonic()
    session.send("\x03")
    session.read_until(re.escape(name.encode()) + rb": interrupted\.", RETURN_BOUND + 10)
    session.read_until(rb"-->", RETURN_BOUND + 10)
    seconds = time.monotonic() - pressed
    text = session.output.decode(errors="replace")
    if "-1->" in text or "Type 'resume' or 'abort'" in text:
        fail("%s: Scilab entered its pause level" % name)
    if seconds > RETURN_BOUND:
        fail("%s: prompt %.3f s after Ctrl-C (at most %.1f s)" % (name, seconds, RETURN_BOUND))
    print("%s: interrupted 1 s in, prompt %.3f s after Ctrl-C" % (name, seconds))
    return seconds


def status(session):
    """pa_status() of the console's stream: (active, report.written)."""
    match = expect(session, '[a, n, rep] = pa_status(); w = -1; if isfield(rep, "written") then '
                            'w = rep.written; end; mprintf("status: active %d, written %d\\n", bool2s(a), w);',
                   rb"status: active ([01]), written (-?[0-9]+)")
    return match.group(1) == b"1", int(match.group(2))


def stop(session, name):
    """pa_stop(); pa_wait(), then pa_status() must say the stream has ended.
    Returns the frames the stream moved, those pa_wait() gave and those the
    input queue dropped."""
    match = expect(session, 'pa_stop(); [r, report] = pa_wait(); mprintf("stopped after %d frames, '
                            '%d unread, %d dropped\\n", report.frames, size(r, 1), report.dropped);',
                   rb"stopped after ([0-9]+) frames, ([0-9]+) unread, ([0-9]+) dropped")
    active, _ = status(session)
    if active:
        fail("%s: pa_status() still says the stream runs after pa_stop(); pa_wait()" % name)
    return tuple(int(n) for n in match.groups())


def main():
    scilab, root, libdir = sys.argv[1:4]
    console = Console(scilab, root, libdir, "ctrlb")
    session = console.session
    try:
        # A write that waits: the half-second queue fills in a moment, and the
        # rest of the 10 s waits on the clock.
        expect(session, 'pa_open(%d, 2, 0, jack, jack, "buffer", 0.5); mprintf("opened for writing\\n");' % RATE,
               rb"opened for writing")
        interrupt(session, "pa_write(zeros(%d, 2))" % FRAMES, "pa_write")
        active, written = status(session)
        if not active:
            fail("pa_write: the stream stopped with the interrupt")
        if not 1 <= written < FRAMES:
            fail("pa_write: %d frames of the %d written when interrupted" % (written, FRAMES))
        print("pa_write: the stream runs on, with %d frames of the %d queued (a leading part)" % (written, FRAMES))
        stop(session, "pa_write")

        # A read that waits: 10 s of recording, the prompt back 1 s in.
        expect(session, 'pa_open(%d, 0, 2, jack, jack); mprintf("opened for reading\\n");' % RATE,
               rb"opened for reading")
        interrupt(session, "r = pa_read(%d)" % FRAMES, "pa_read")
        active, _ = status(session)
        if not active:
            fail("pa_read: the stream stopped with the interrupt")
        match = expect(session, 'r = pa_read(4800); mprintf("read %d x %d\\n", size(r, 1), size(r, 2));',
                       rb"read ([0-9]+) x ([0-9]+)")
        if (int(match.group(1)), int(match.group(2))) != (4800, 2):
            fail("pa_read(4800) after the interrupt gave %s x %s" % (match.group(1).decode(), match.group(2).decode()))
        print("pa_read: the stream runs on, and pa_read(4800) then gives 4800 x 2")
        # Nothing lost: what the interrupted read had taken, pa_read(4800)
        # and pa_wait() share out every frame recorded.
        moved, unread, dropped = stop(session, "pa_read")
        if 4800 + unread + dropped != moved:
            fail("pa_read: %d frames recorded, but 4800 read, %d unread and %d dropped" % (moved, unread, dropped))
        print("pa_read: of %d frames recorded, 4800 read and %d unread at pa_wait()" % (moved, unread))

        session.send("exit\r")
        print("ctrl_c_blocks: 1 passed, 0 failed")
    finally:
        console.close()


if __name__ == "__main__":
    main()
