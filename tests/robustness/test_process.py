# SPDX-License-Identifier: GPL-2.0-or-later
"""The process around the game: started with standard descriptors closed,
ended by signals, its stderr a pipe that no one reads, and a display that
cannot be reached.

A closed descriptor 0, 1 or 2 is opened on /dev/null at start, so that the X
connection never takes the number of stderr and a line for the user cannot
end up in the X protocol stream (the window stayed black and the program
hung in its exit). SIGINT and SIGTERM end the program cleanly with 130 and
143, as a shell expects of an interrupted program. SIGPIPE is ignored: the
trap's line written to a pipe without a reader still ends with status 1.
Without a display the one line on stderr carries SDL's own reason.
"""
import os
import signal
import socket
import subprocess
import unittest

import harness
from robust_support import END_SECONDS, NO_AUDIO, SIGNAL_STATUS, Tree, exit_within, send_signal, start_shell_game


class ProcessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = harness.shared_xserver(cls)

    def test_closed_standard_descriptors(self):
        # Given the program started with standard descriptors closed and no
        # pages, when F1 runs into the trap or Esc ends it on the title, then
        # it ends with its usual status at once.
        cases = [
            ("2>&-", "disk", "F1", 1),
            ("2>&- <&-", NO_AUDIO, "F1", 1),
            ("2>&- <&-", NO_AUDIO, "Escape", 0),
            ("<&- >&- 2>&-", "disk", "F1", 1),
        ]
        for redirections, audio, key, expected in cases:
            with self.subTest(redirections=redirections, audio=audio, key=key):
                tree = Tree(self.addCleanup)
                game = start_shell_game(self.addCleanup, self.xserver, binary=tree.binary, workdir=tree.workdir,
                                        redirections=redirections, audio=audio)
                game.keys(key)
                exit_within(self, game, END_SECONDS, expected)

    def test_signals_end_with_128_and_the_signal(self):
        # Given the title screen, when SIGINT or SIGTERM comes, then the
        # program ends with 130 or 143 within a second.
        for number, expected in SIGNAL_STATUS.items():
            with self.subTest(signal=signal.Signals(number).name):
                game = harness.start_game_for_keys(self.addCleanup, self.xserver)
                send_signal(game, number)
                exit_within(self, game, END_SECONDS, expected)

    def test_trap_line_into_a_pipe_without_reader(self):
        # Given stderr a pipe whose reader is gone, when the trap writes its
        # line, then the program still ends with status 1, not by SIGPIPE.
        tree = Tree(self.addCleanup)
        reader, writer = os.pipe()
        try:
            game = start_shell_game(self.addCleanup, self.xserver, binary=tree.binary, workdir=tree.workdir,
                                    stderr=writer)
        finally:
            os.close(writer)
            os.close(reader)
        game.keys("F1")
        exit_within(self, game, END_SECONDS, 1)


class UnreachableDisplayTest(unittest.TestCase):
    def test_the_line_carries_sdls_reason(self):
        # Given DISPLAY naming an X server that is not there and no video
        # driver chosen, then the one line on stderr gives the reason SDL's
        # X11 driver gave (as when the user chooses that driver), and what
        # DISPLAY says.
        display = f":{free_display_number()}"
        workdir = harness.make_scratch("zirk-robust-nodisplay-")
        self.addCleanup(harness.remove_scratch, workdir)

        def run(**chosen):
            env = dict(os.environ)
            for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "SDL_AUDIODRIVER"):
                env.pop(name, None)
            env.update(DISPLAY=display, SDL_AUDIODRIVER="dummy", **chosen)
            result = subprocess.run([harness.zirk_binary()], env=env, cwd=workdir, capture_output=True,
                                    stdin=subprocess.DEVNULL, timeout=10)
            self.assertEqual(1, result.returncode)
            return result.stderr.decode("utf-8", errors="replace").splitlines()

        prefix = "zirk: cannot open the game window: "
        chosen = run(SDL_VIDEODRIVER="x11")
        self.assertEqual(1, len(chosen), chosen)
        self.assertTrue(chosen[0].startswith(prefix), chosen)
        reason = chosen[0][len(prefix):]
        self.assertTrue(reason, chosen)
        self.assertEqual([f"{prefix}{reason} (DISPLAY={display} cannot be reached)"], run())


def free_display_number():
    """A display number with no X server behind it (no socket, no lock)."""
    for number in range(271, 400):
        path = f"/tmp/.X11-unix/X{number}"
        if os.path.exists(path) or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect("\0" + path)  # the abstract socket Xorg also listens on
        except OSError:
            return number
        finally:
            probe.close()
    raise harness.HarnessError("no free X display number between 271 and 399")


if __name__ == "__main__":
    unittest.main()
