# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs end-to-end test modules against a built zirk binary.

    run_e2e.py --zirk <build>/bin/zirk --maze-dump <build>/tests/zirk_maze_dump test_title ...
"""
import argparse
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--zirk", required=True, help="the game binary")
    parser.add_argument("--maze-dump", required=True, help="the maze dump tool")
    parser.add_argument("modules", nargs="+", help="test modules, e.g. test_title")
    arguments = parser.parse_args()
    harness.configure(arguments.zirk, arguments.maze_dump)

    # A time-out of the test runner ends the X servers and games too.
    def end_on_signal(number, _frame):
        harness.stop_all_processes()
        sys.exit(128 + number)

    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, end_on_signal)
    try:
        suite = unittest.defaultTestLoader.loadTestsFromNames(arguments.modules)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    finally:
        harness.stop_all_processes()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
