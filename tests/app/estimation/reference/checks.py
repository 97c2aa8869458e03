"""What the reference scripts share: the program under test and the record of failed checks."""
import sys

KELVO = sys.argv[1] if len(sys.argv) > 1 else "kelvo"
FAILURES = []


def check(condition, what):
    """Records and prints a check that failed."""
    if not condition:
        FAILURES.append(what)
        print("FAILED:", what)


def finish(script):
    """The exit status of the script: 0 when every check passed."""
    print(script + ":", "ok" if not FAILURES else f"{len(FAILURES)} failures")
    return 1 if FAILURES else 0
