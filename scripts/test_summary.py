#!/usr/bin/env python3
"""The last words of a test run: one table of every suite the run meant to
run, then each skipped test with its own reason and each failed test by
name, and a one-line verdict. Exits 0 only when every suite ran and none of
its tests failed.

    test_summary.py LABEL RESULTS [LABEL RESULTS ...]

RESULTS is what a suite left behind: a ctest --output-junit file (*.xml),
or the log of a script of "ok: NAME" and "FAIL: NAME: ..." lines ending in
"exit: STATUS" (tests/arm/expect.sh). A suite whose file is missing or
unreadable did not run or did not finish, and fails the run.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET


class Suite:
    def __init__(self, label):
        self.label = label
        self.passed = 0
        self.failed = []  # names, with a note where ctest gave one
        self.skipped = []  # (name, reason)
        self.missing = None  # why there are no results

    def total(self):
        return self.passed + len(self.failed) + len(self.skipped)


def gtest_reason(out):
    """GTEST_SKIP() prints "file:line: Skipped", then its message up to a
    blank line or the "[  SKIPPED ]" line."""
    lines = out.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(': Skipped'):
            words = []
            for more in lines[i + 1:]:
                if not more.strip() or more.startswith('[  SKIPPED ]'):
                    break
                words.append(more.strip())
            return ' '.join(words)
    return ''


def skip_reason(case, message):
    out = case.findtext('system-out') or ''
    if message == 'SKIP_REGULAR_EXPRESSION_MATCHED':
        reason = gtest_reason(out)
    else:
        # A script says why before its exit 77: the last line that says
        # "skip", else its last line (a clean-up may print after it).
        lines = [line.strip() for line in out.splitlines() if line.strip()]
        said = [line for line in lines if 'skip' in line.lower()]
        reason = (said or lines or [''])[-1]
    return reason or f'no reason printed ({message})'


def read_junit(suite, path):
    root = ET.parse(path).getroot()
    for case in root.iter('testcase'):
        name = case.get('name', '?')
        status = case.get('status')
        skipped = case.find('skipped')
        if status == 'run':
            suite.passed += 1
        elif status == 'disabled':
            suite.skipped.append((name, 'disabled'))
        elif status == 'notrun' and skipped is not None and skipped.get('message', '').startswith('SKIP_'):
            suite.skipped.append((name, skip_reason(case, skipped.get('message'))))
        elif status == 'notrun':
            # ctest counts these as failed (a missing program, a failed
            # fixture), though the junit file files them under skipped.
            why = skipped.get('message', '') if skipped is not None else ''
            suite.failed.append(f'{name} (not run: {why})' if why else f'{name} (not run)')
        else:
            suite.failed.append(name)


def read_log(suite, path):
    status = None
    last = ''
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            m = re.match(r'exit: (\d+)$', line)
            if m:
                status = int(m.group(1))
            elif line.startswith('ok: '):
                suite.passed += 1
            elif line.startswith('FAIL: '):
                m = re.match(r'FAIL: (.*): exit \S+ \(want', line)
                suite.failed.append(m.group(1) if m else line[6:])
            if line.strip() and not line.startswith('exit: '):
                last = line.strip()
    # The script may stop before its cases or without one failing.
    if status is None:
        suite.failed.append(f'the check did not finish: {last}' if last else 'the check did not finish')
    elif status != 0 and not suite.failed:
        suite.failed.append(f'the check exited with {status}: {last}')


def read(label, path):
    suite = Suite(label)
    if not os.path.exists(path):
        suite.missing = 'not run'
        return suite
    try:
        if path.endswith('.xml'):
            read_junit(suite, path)
        else:
            read_log(suite, path)
    except (ET.ParseError, OSError) as e:
        suite = Suite(label)
        suite.missing = f'results unreadable ({e})'
    return suite


def main(args):
    if not args or len(args) % 2:
        print('usage: test_summary.py LABEL RESULTS [LABEL RESULTS ...]', file=sys.stderr)
        return 2
    suites = [read(args[i], args[i + 1]) for i in range(0, len(args), 2)]
    width = max(len('all'), *(len(s.label) for s in suites))
    row = f'{{:<{width}}} {{:>7}} {{:>7}} {{:>8}} {{:>7}}'
    print()
    print('Summary of the tests')
    print(row.format('suite', 'passed', 'failed', 'skipped', 'total'))
    for s in suites:
        if s.missing:
            print(f'{s.label:<{width}} {s.missing}')
        else:
            print(row.format(s.label, s.passed, len(s.failed), len(s.skipped), s.total()))
    ran = [s for s in suites if not s.missing]
    passed = sum(s.passed for s in ran)
    failed = sum(len(s.failed) for s in ran)
    skipped = sum(len(s.skipped) for s in ran)
    total = sum(s.total() for s in ran)
    if len(suites) > 1:
        print(row.format('all', passed, failed, skipped, total))
    if skipped:
        print('Skipped:')
        for s in ran:
            for name, reason in s.skipped:
                print(f'  {s.label}: {name}: {reason}')
    if failed:
        print('Failed:')
        for s in ran:
            for name in s.failed:
                print(f'  {s.label}: {name}')
    missing = [s.label for s in suites if s.missing]
    if failed or missing:
        why = [f'{failed} of {total} tests failed'] if failed else []
        why += [f'no results from {", ".join(missing)}'] if missing else []
        print(f'FAILED: {"; ".join(why)}')
        return 1
    print(f'PASSED: {passed} of {total} tests passed, {skipped} skipped')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
