"""Runs scenario tests by name (module.Class) for CTest: exit code 0 when
they pass, 1 when one fails, 77 (CTest's skip code) when this machine
cannot run them or every test was skipped."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import workspace  # noqa: E402


def main(names):
    missing = workspace.missing_prerequisites()
    if missing:
        print("SKIPPED: " + missing)
        return workspace.SKIP_CODE
    suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if result.testsRun == 0:
        print("no test ran: %s names no test class" % " ".join(names))
        return 1
    if len(result.skipped) == result.testsRun:
        return workspace.SKIP_CODE
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
