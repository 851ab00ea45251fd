#!/usr/bin/env python3
"""Ctrl-C in an interactive scilab-cli (through a pseudo-terminal, as for
ctrl_c.py) while it waits on a background stream: pressed 1 s into pa_wait()
of a 10 s pa_play or pa_record on a JACK dummy server, and 1 s into a 10 s
pa_playrecwav, it gives the prompt back with "NAME: interrupted.", the
stream stopped (pa_status() answers %F, pa_wait() []) and no result
assigned; a background play afterwards runs to its end. Pressed during
pa_wait(r) of one handled stream while another runs, it stops only r: the
other one runs on, and so does the implicit stream.

    usage: ctrl_c_wait.py SCILAB_CLI TOOLBOX_ROOT LIBRARY_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ctrl_c import Console, interrupt  # noqa: E402


def expect(session, command, pattern):
    session.send(command + "\r")
    session.read_until(pattern, 30)
    session.read_until(rb"-->", 30)


def main():
    scilab, root, libdir = sys.argv[1:4]
    console = Console(scilab, root, libdir, "ctrlw")
    session = console.session
    try:
        stopped = ('[a, f] = pa_status(); mprintf("after: active %d, collected %d\\n", bool2s(a), '
                   'bool2s(pa_wait() == []));')

        interrupt(session, "pa_play(zeros(10 * 48000, 2), 48000, jack); pa_wait()", "pa_wait")
        expect(session, stopped, rb"after: active 0, collected 1")

        interrupt(session, "pa_record(10 * 48000, 48000, 2, jack); r = pa_wait()", "pa_wait")
        expect(session, 'mprintf("r exists: %d\\n", bool2s(exists("r")));', rb"r exists: 0")
        expect(session, stopped, rb"after: active 0, collected 1")

        interrupt(session, "q = pa_playrecwav(zeros(10 * 48000, 1), 48000, 1, jack, jack)", "pa_playrecwav")
        expect(session, 'mprintf("q exists: %d\\n", bool2s(exists("q")));', rb"q exists: 0")
        expect(session, stopped, rb"after: active 0, collected 1")

        # Three streams at once; Ctrl-C during pa_wait(r) stops only r.
        expect(session, 'noise = pa_play(zeros(48000, 2), 48000, jack, "loop", %t); '
                        'pa_play(zeros(48000, 2), 48000, jack, "loop", %t); '
                        'mprintf("started %d\\n", size(pa_streams(), "*"));', rb"started 2")
        interrupt(session, "r = pa_record(10 * 48000, 48000, 2, jack); x = pa_wait(r)", "pa_wait")
        expect(session, 'mprintf("r %s, noise %d, implicit %d\\n", sono_streaminfo(r).state, '
                        'bool2s(pa_status(noise)), bool2s(pa_status()));', rb"r collected, noise 1, implicit 1")
        expect(session, 'pa_stop("all"); pa_wait(noise); pa_wait(); '
                        'mprintf("left %d\\n", size(pa_streams(), "*"));', rb"left 0")
        print("pa_wait(r): only r stopped, the other streams ran on")

        expect(session, 'pa_play(zeros(0.2 * 48000, 2), 48000, jack); [r, report] = pa_wait(); '
                        'mprintf("then played %d frames\\n", report.frames);', rb"then played 9600 frames")
        print("then a 0.2 s pa_play ran to its end")
        session.send("exit\r")
        print("ctrl_c_wait: 1 passed, 0 failed")
    finally:
        console.close()


if __name__ == "__main__":
    main()
