#!/usr/bin/env python3
"""Types command lines into an interactive bash with the completion loaded,
presses TAB, and checks the line readline then holds; a case with a value
also presses Enter and checks the one argument the program received for the
device option.

Usage: completion-typing.py COMPLETION-FILE PROGRAM < CASES
Each case is one line: TYPED, a tab, and either "line:" and the line
expected after TAB, or "value:" and the value --playback must receive when
Enter follows.
"""
import os
import pty
import re
import select
import sys
import time

completion, program = sys.argv[1], sys.argv[2]
cases = [line.rstrip("\n").split("\t") for line in sys.stdin if line.strip()]

pid, fd = pty.fork()
if pid == 0:
    os.environ.update(PS1="$ ", INPUTRC="/dev/null", HISTFILE="/dev/null")
    os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])


def read_until(pattern, timeout=10.0):
    """What the terminal shows until `pattern` appears (or the time is up)."""
    seen = ""
    end = time.time() + timeout
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                seen += os.read(fd, 4096).decode(errors="replace")
            except OSError:
                break
            if re.search(pattern, seen, re.S):
                break
    return re.sub(r"\x1b\[[0-9;?]*[a-zA-Z]", "", seen)


# The program's arguments, one a line between markers; Ctrl-T shows the line.
# Markers are split by "" where typed, so the echo of the typing is no match.
setup = (
    f"source '{completion}'; brevanto() {{ printf 'A''RG<%s>\\n' \"$@\"; echo DO\"\"NE; }}; "
    f"_brevanto_program() {{ '{program}' \"$@\"; }}; "
    "complete -F _brevanto_typed brevanto; "
    "_brevanto_typed() { _brevanto _brevanto_program \"$2\" \"$3\"; }; "
    "bind -x '\"\\C-t\": printf \"\\nLI\"\"NE[%s]\\n\" \"$READLINE_LINE\"'; echo REA\"\"DY\n"
)
os.write(fd, setup.encode())
read_until(r"READY\r?\n.*\$ ")

failures = 0
for typed, want in cases:
    os.write(fd, typed.encode() + b"\t")
    time.sleep(0.3)
    if want.startswith("line:"):
        os.write(fd, b"\x14")
        shown = read_until(r"LINE\[(.*?)\]\r?\n")
        match = re.search(r"LINE\[(.*?)\]\r?\n", shown)
        got = match.group(1) if match else None
        # Drop the line with readline's own keys (end, discard to start): a
        # Ctrl-C would race the next case's typing, since bash handles the
        # interrupt after readline may already have taken the next keys.
        os.write(fd, b"\x05\x15")
    else:
        os.write(fd, b"\n")
        args = re.findall(r"ARG<(.*?)>\r?\n", read_until(r"DONE\r?\n"), re.S)
        got = args[args.index("--playback") + 1] if "--playback" in args[:-1] else None
    if got != want.split(":", 1)[1]:
        print(f"FAIL: {typed!r} + TAB -> {want.split(':', 1)[0]} {got!r}, expected {want.split(':', 1)[1]!r}")
        failures += 1
    read_until(r"\$ $", 2.0)

os.write(fd, b"exit\n")
sys.exit(1 if failures else 0)
