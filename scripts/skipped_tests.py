#!/usr/bin/env python3
"""Lists the tests that skipped in the last run, with the reason each gave, and those that ran out
of time and were run again.

Each GoogleTest program of the test build writes its results to <folder>/<test>.xml (see
zvp_test_results in cmake/Modules.cmake). A program that crashed leaves no file or half of one:
its failure is ctest's to report, so such a file is passed over here.

`make test` runs a test once more when it has not ended in its time (ctest's after-timeout repeat),
so a hang that happens only sometimes does not hold up the run. ctest's log (LastTest.log) then holds
two runs of it: those are named here with the last test case the stopped run had started, so a green
run still shows that something hung and where.
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def skipped(folder: Path):
    for path in sorted(folder.glob("*.xml")):
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            continue
        for case in root.iter("testcase"):
            mark = case.find("skipped")
            if mark is None and case.get("result") != "skipped":
                continue
            lines = (mark.get("message", "") if mark is not None else "").strip().splitlines()
            # GoogleTest puts "file:line" on a line of its own before the message.
            reason = " ".join(line.strip() for line in lines[1:]) or "no reason given"
            yield path.stem, f"{case.get('classname')}.{case.get('name')}", reason


RUN_START = re.compile(r"^\d+/\d+ Testing: (.+)$")


def timed_out(log: Path):
    """(test, last case started) for each test that ctest ran more than once."""
    runs: dict[str, list[list[str]]] = {}
    current = None
    for line in log.read_text(errors="replace").splitlines():
        start = RUN_START.match(line)
        if start:
            current = runs.setdefault(start.group(1), [])
            current.append([])
        elif current is not None:
            current[-1].append(line)
    for name, each in runs.items():
        if len(each) < 2:
            continue
        cases = [line for line in each[0] if line.startswith("[ RUN      ]")]
        yield name, cases[-1][len("[ RUN      ]"):].strip() if cases else "no test case named"


def main() -> int:
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "test-results")
    found = list(skipped(folder)) if folder.is_dir() else []
    if not found:
        print("No test skipped.")
    else:
        print(f"{len(found)} test{'s' if len(found) != 1 else ''} skipped:")
        for program, name, reason in found:
            print(f"  {program}: {name}: {reason}")
    log = Path(sys.argv[2]) if len(sys.argv) > 2 else None
    slow = list(timed_out(log)) if log is not None and log.is_file() else []
    if slow:
        print(f"{len(slow)} test{'s' if len(slow) != 1 else ''} ran out of time and ran again:")
        for name, case in slow:
            print(f"  {name}: the stopped run was in {case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
