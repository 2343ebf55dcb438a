#!/usr/bin/env python3
"""Lists the tests that skipped in the last run, with the reason each gave.

Each GoogleTest program of the test build writes its results to <folder>/<test>.xml (see
zvp_test_results in cmake/Modules.cmake). A program that crashed leaves no file or half of one:
its failure is ctest's to report, so such a file is passed over here.
"""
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


def main() -> int:
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "test-results")
    found = list(skipped(folder)) if folder.is_dir() else []
    if not found:
        print("No test skipped.")
        return 0
    print(f"{len(found)} test{'s' if len(found) != 1 else ''} skipped:")
    for program, name, reason in found:
        print(f"  {program}: {name}: {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
