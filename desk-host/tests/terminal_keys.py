#!/usr/bin/env python3
"""Keys in a session on a terminal, through a pseudo-terminal: Ctrl-C
cancels the line being typed and a wait under way without ending the
session, and Ctrl-D ends the session on a line of its own.

    terminal_keys.py DESKHOST [EMULATOR...]
"""
import os
import platform
import pty
import select
import signal
import sys
import time

PROMPT = b"deskhost> "
# How long any expected text may take to appear, under an emulator too.
PATIENCE_S = 60
# A key goes in once deskhost blocks in the call it is meant to reach: a
# Ctrl-C typed before then is lost, or flushes a line deskhost has not read
# yet. /proc/PID/syscall names that call by this machine's numbers: the read
# of the terminal (descriptor 0) at a prompt, the poll of a wait; under an
# emulator the same calls, made for the target's.
BLOCKING_CALLS = {
    "x86_64": {"read": "0", "ppoll": "271"},
    "aarch64": {"read": "63", "ppoll": "73"},
}.get(platform.machine())
# Where the call cannot be seen: a person's pause before the key.
SETTLE_S = 0.5


class Terminal:
    def __init__(self, command):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvp(command[0], command)
        self.screen = b""
        self.read_to = 0  # what expect() has matched ends here

    def read(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 4096)
        except OSError:  # the session ended and closed the terminal
            data = b""
        self.screen += data
        return bool(data)

    def expect(self, text):
        deadline = time.monotonic() + PATIENCE_S
        while text not in self.screen[self.read_to:]:
            if time.monotonic() > deadline or not self.read(deadline - time.monotonic()):
                fail(f"{text!r} did not appear")
        self.read_to = self.screen.index(text, self.read_to) + len(text)

    def type(self, keys):
        os.write(self.fd, keys)

    # Returns once deskhost blocks in `call`, "read" or "ppoll".
    def blocked_in(self, call):
        deadline = time.monotonic() + PATIENCE_S
        while BLOCKING_CALLS is not None:
            try:
                with open(f"/proc/{self.pid}/syscall") as calls:
                    number, first_argument = (calls.read().split() + ["", ""])[:2]
            except OSError:
                break
            if number == BLOCKING_CALLS[call] and (call != "read" or first_argument == "0x0"):
                return
            if time.monotonic() > deadline:
                fail(f"deskhost did not block in {call}")
            self.read(0.01)
        time.sleep(SETTLE_S)

    # The wait status once the session has ended; it must end in time.
    def finish(self):
        deadline = time.monotonic() + PATIENCE_S
        while time.monotonic() < deadline:
            self.read(0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != 0:
                self.pid = 0
                return status
        fail("the session did not end")


def fail(why):
    print(f"FAIL: {why}\n--- screen:\n{terminal.screen.decode(errors='replace')}")
    if terminal.pid != 0:
        os.kill(terminal.pid, signal.SIGKILL)
    sys.exit(1)


deskhost, emulator = sys.argv[1], sys.argv[2:]
# A daemon that never answers and a long timeout: a wait lasts until Ctrl-C.
terminal = Terminal(emulator + [deskhost, "-q", "-t", "60000", "-d", "flag,silent", "session"])
terminal.expect(PROMPT)

# A half-typed line is dropped: "ge" and "get 1" would make no request.
terminal.type(b"ge")
terminal.expect(b"ge")
terminal.blocked_in("read")
terminal.type(b"\x03")
terminal.expect(PROMPT)
terminal.type(b"get 1\r")
terminal.expect(b"1 loop_prevention_state 2 (enabled)")

# The write's wait for an answer, and a wait of the session's own.
terminal.type(b"set 1 1\r")
terminal.expect(b"setValue: 0")
terminal.blocked_in("ppoll")
terminal.type(b"\x03")
terminal.expect(b"wait cancelled; 1 command(s) still wait for an answer")
terminal.expect(PROMPT)
terminal.type(b"wait\r")
terminal.blocked_in("ppoll")
terminal.type(b"\x03")
terminal.expect(b"wait cancelled; 1 command(s) still wait for an answer")
terminal.expect(PROMPT)
terminal.type(b"get 1\r")
terminal.expect(b"1 loop_prevention_state 2 (enabled)")
terminal.expect(PROMPT)

terminal.blocked_in("read")
terminal.type(b"\x04")
status = terminal.finish()
after_prompt = terminal.screen[terminal.read_to:].replace(b"^D", b"")
if not after_prompt.startswith(b"\r\n"):
    fail("Ctrl-D did not end the session on a new line")
# The write never took, so the session's status is 1; a signal would have
# ended it otherwise.
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 1:
    fail(f"the session ended with wait status {status:#x}, not exit 1")
print("ok: Ctrl-C cancels a line and a wait, Ctrl-D ends the session on a new line")
