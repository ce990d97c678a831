#!/usr/bin/env python3
"""The run's summary (scripts/test_summary.py) on results made the way a run
makes them: a junit file that this machine's ctest writes for a small
project of passing, failing, skipping and missing tests, device check logs
that pass, fail, stop early or never finish, a junit file cut short, and a
suite with no file at all. Each case checks the exit status and the lines
that must and must not be printed.

    summary_test.py SUMMARY_SCRIPT
"""
import os
import signal
import subprocess
import sys
import tempfile

SUMMARY = os.path.abspath(sys.argv[1])
failures = []
# A test stopped by ctest's timeout still removes its folder.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

# Each test prints what the real ones print before their verdict:
# GoogleTest's skip block (gtest_discover_tests' skip expression matches
# it), an end-to-end script's reason before status 77.
PROJECT = r'''
cmake_minimum_required(VERSION 3.20)
project(fixture NONE)
enable_testing()
add_test(NAME Mixer.Clips COMMAND sh -c "echo '[       OK ] Mixer.Clips (1 ms)'")
add_test(NAME Loader.Truncated COMMAND sh -c "echo 'loader_test.cpp:40: Failure'; exit 1")
add_test(NAME RealMods.All COMMAND sh -c "printf '%s\n' '[ RUN      ] RealMods.All' 'realmods_host.cpp:21: Skipped' 'no ../shared/modules beside the project' '' '[  SKIPPED ] RealMods.All (0 ms)'")
set_tests_properties(RealMods.All PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME e2e_video COMMAND sh -c "echo 'video e2e: skipped, no ffmpeg'; echo 'cleaning up'; exit 77")
add_test(NAME e2e_quiet COMMAND sh -c "exit 77")
set_tests_properties(e2e_video e2e_quiet PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME e2e_gone COMMAND /nonexistent/e2e_gone)
'''

DEVICE_OK = 'ok: the archive holds orvalis/\nok: the program plays\nexit: 0\n'
DEVICE_FAIL = 'ok: the archive holds orvalis/\nFAIL: the program plays: exit 1 (want 143), want "Initializing" in:\nqemu: boom\nexit: 1\n'
DEVICE_EARLY = 'device_check: no build-device/orvalis-device.tar.gz (scripts/device.sh makes it)\nexit: 1\n'
DEVICE_CUT = 'ok: the archive holds orvalis/\n'
CUT_JUNIT = '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x" tests="2">\n\t<testcase name="a" status="run">'


def check(name, args, want_status, want, unwanted=()):
    run = subprocess.run([sys.executable, SUMMARY] + args, capture_output=True, text=True)
    out = run.stdout + run.stderr
    bad = [f'exit {run.returncode}, want {want_status}'] if run.returncode != want_status else []
    lines = [' '.join(line.split()) for line in out.splitlines()]  # the table's columns as single spaces
    bad += [f'missing line "{w}"' for w in want if w not in lines]
    bad += [f'unwanted "{u}"' for u in unwanted if u in out]
    if bad:
        failures.append(name)
        print(f'FAIL: {name}: {"; ".join(bad)}\n{out}')
    else:
        print(f'ok: {name}')


with tempfile.TemporaryDirectory() as tmp:
    os.makedirs(f'{tmp}/project')
    with open(f'{tmp}/project/CMakeLists.txt', 'w') as f:
        f.write(PROJECT)
    subprocess.run(['cmake', '-S', f'{tmp}/project', '-B', f'{tmp}/b'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['ctest', '--output-junit', f'{tmp}/host.xml'], cwd=f'{tmp}/b', stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    files = {'device_ok.log': DEVICE_OK, 'device_fail.log': DEVICE_FAIL, 'device_early.log': DEVICE_EARLY,
             'device_cut.log': DEVICE_CUT, 'cut.xml': CUT_JUNIT}
    for name, text in files.items():
        with open(f'{tmp}/{name}', 'w') as f:
            f.write(text)
    host = ['host', f'{tmp}/host.xml']
    device_ok = ['device', f'{tmp}/device_ok.log']

    cases = [
        # name, suites, exit status, wanted lines, unwanted texts
        # A program that ctest cannot find is a failure, though junit files
        # it under skipped; the skip reasons are the tests' own lines.
        ('ctest results: counts, reasons, failures', host + device_ok, 1, [
            'suite passed failed skipped total', 'host 1 2 3 6', 'device 2 0 0 2', 'all 3 2 3 8',
            'FAILED: 2 of 8 tests failed',
            'host: RealMods.All: no ../shared/modules beside the project',
            'host: e2e_video: video e2e: skipped, no ffmpeg',
            'host: e2e_quiet: no reason printed (SKIP_RETURN_CODE=77)',
            'host: Loader.Truncated',
            'host: e2e_gone (not run: Unable to find executable)',
        ], ['SKIP_REGULAR_EXPRESSION_MATCHED', 'cleaning up', 'host: Mixer.Clips']),
        ('every suite passed', device_ok, 0, ['PASSED: 2 of 2 tests passed, 0 skipped'], ['Skipped:', 'Failed:']),
        ('a failed check is named', ['device', f'{tmp}/device_fail.log'], 1,
         ['device: the program plays', 'FAILED: 1 of 2 tests failed'], []),
        ('a check that stopped before its cases fails', ['device', f'{tmp}/device_early.log'], 1,
         ['device: the check exited with 1: device_check: no build-device/orvalis-device.tar.gz '
          '(scripts/device.sh makes it)'], []),
        ('a check that never finished fails', ['device', f'{tmp}/device_cut.log'], 1,
         ['device: the check did not finish: ok: the archive holds orvalis/'], ['PASSED']),
        ('a suite that did not run fails the run', device_ok + ['ARMv4T', f'{tmp}/none.xml'], 1,
         ['ARMv4T not run', 'FAILED: no results from ARMv4T'], ['PASSED']),
        ('results cut short fail the run', ['ARMv4T', f'{tmp}/cut.xml'], 1, ['FAILED: no results from ARMv4T'],
         ['PASSED']),
        ('no suites is a usage error', [], 2, [], ['PASSED']),
    ]
    for name, args, status, want, unwanted in cases:
        check(name, args, status, want, unwanted)

sys.exit(1 if failures else 0)
