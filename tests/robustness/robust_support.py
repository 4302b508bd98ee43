# SPDX-License-Identifier: GPL-2.0-or-later
"""Helpers of the robustness runs on top of the end-to-end harness: the
binary alone in a tree of its own (so that only the working directory holds
pages), a game started with its standard descriptors closed or its stderr
on a pipe, under libfaketime, and waits for its end that fail clearly.
"""
import glob
import os
import shutil
import signal
import subprocess
import time

import harness

NO_AUDIO = "zirk-no-such-driver"
# The "within a second" in which the program ends once told to, with room
# for the sanitizer build on two cores.
END_SECONDS = 1.0


def trap_line(number):
    return f"Fehler mit Fehlernummer =  {number}  bei der Durchführung von ZIRK 1.0!"


class Tree:
    """A copy of the binary in <tree>/bin and an empty working directory
    <tree>/work: no installed pages beside it."""

    def __init__(self, add_cleanup):
        self.root = harness.make_scratch("zirk-robust-tree-")
        add_cleanup(harness.remove_scratch, self.root)
        os.makedirs(os.path.join(self.root, "bin"))
        self.workdir = os.path.join(self.root, "work")
        os.makedirs(self.workdir)
        self.binary = os.path.join(self.root, "bin", "zirk")
        shutil.copy2(harness.zirk_binary(), self.binary)

    def page(self, name):
        return os.path.join(self.workdir, name)


class ShellGame(harness.Game):
    """A game started through sh, so that its descriptors can be closed with
    the shell's redirections (sh execs the game: the pid stays the game's),
    or with its stderr on a descriptor the test chose."""

    def __init__(self, xserver, redirections="", stderr=None, **options):
        super().__init__(xserver, **options)
        self.redirections = redirections
        self.stderr_target = stderr

    def start(self):
        env = self.launch_environment()
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = harness.start_process(
                ["sh", "-c", f'exec "$0" {self.redirections}', self.binary], cwd=self.workdir, env=env,
                stdin=subprocess.DEVNULL, stdout=out,
                stderr=err if self.stderr_target is None else self.stderr_target)
        self.started_at = time.monotonic()
        return self


def start_shell_game(add_cleanup, xserver, **options):
    """As harness.start_game_for_keys, for a ShellGame."""
    game = ShellGame(xserver, **options)
    add_cleanup(game.cleanup)
    game.start()
    game.find_window()
    game.wait_for(harness.picture_drawn, "a picture")
    game.focus()
    return game


def exit_within(test, game, seconds, expected):
    """How long the program took to end from now; a failure of the test,
    naming its stderr and what it was sent last, when it is still running
    after the time or ends with another status than expected."""
    begun = time.monotonic()
    try:
        status = game.process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        test.fail(f"zirk was still running {seconds} s later; {game.last_doings()}")
    test.assertEqual(expected, status, game.last_doings())
    return time.monotonic() - begun


def send_signal(game, number):
    game.sent.append(signal.Signals(number).name)
    os.kill(game.process.pid, number)


def press_close_button(game):
    """WM_DELETE_WINDOW sent from this process, so that the time to the
    program's end counts from the event and not from starting a helper."""
    game.sent.append("close button")
    harness.send_delete_window(game.xserver.display, game.window)


SIGNAL_STATUS = {signal.SIGINT: 130, signal.SIGTERM: 143}


# ---- libfaketime ------------------------------------------------------------


def faketime_library():
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1")) + \
        sorted(glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    if not found:
        raise harness.HarnessError("libfaketime is not installed: install the Debian package faketime "
                                   "(scripts/setup-debian test)")
    return found[0]


class FakeClock:
    """The system clock as the game sees it, moved through a timestamp file
    that libfaketime reads afresh at every reading; the monotonic clock stays
    real. Offsets are seconds from the real clock."""

    def __init__(self, add_cleanup, zone="Europe/Berlin"):
        self.scratch = harness.make_scratch("zirk-robust-clock-")
        add_cleanup(harness.remove_scratch, self.scratch)
        self.path = os.path.join(self.scratch, "timestamp")
        self.zone = zone
        self.set_offset(0)

    def set_offset(self, seconds):
        # Written whole and renamed, so that no reading meets half a file.
        partial = self.path + ".new"
        with open(partial, "w") as out:
            out.write(f"{int(round(seconds)):+d}\n")
        os.replace(partial, self.path)

    def set_time(self, utc_seconds):
        """The fake clock to this moment (seconds since the epoch, UTC), from now on running."""
        self.set_offset(utc_seconds - time.time())

    def env(self):
        return {
            "LD_PRELOAD": faketime_library(),
            "FAKETIME_TIMESTAMP_FILE": self.path,
            "FAKETIME_NO_CACHE": "1",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "TZ": self.zone,
            # The sanitizer build wants its run-time first among the libraries.
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""),
                                                   "verify_asan_link_order=0"])),
        }
