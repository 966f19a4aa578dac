#!/usr/bin/env python3
"""CPU time and context switches of the application's own process (all its
threads; not the web process) over an idle spell, the panel hidden and
nothing copied. Each binary runs in its own Xvfb and D-Bus session with a
fresh home.
  idle_wakeups.py [--seconds 60] [--settle 15] BINARY [BINARY...]"""
import argparse
import glob
import os
import shutil
import subprocess
import tempfile
import time


def sample(pid):
    """CPU seconds of the whole process, and context switches by thread."""
    ticks = os.sysconf('SC_CLK_TCK')
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / ticks  # utime + stime, all threads
    switches = {}
    for status in glob.glob(f'/proc/{pid}/task/*/status'):
        tid = status.split('/')[4]
        try:
            with open(status) as f:
                switches[tid] = sum(int(line.split()[1]) for line in f
                                    if line.startswith(('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches')))
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu, switches


def thread_name(pid, tid):
    try:
        with open(f'/proc/{pid}/task/{tid}/comm') as f:
            return f'{f.read().strip()} ({tid})'
    except OSError:
        return tid


def switches_between(before, after):
    """Threads seen twice count their difference, threads started meanwhile
    all of theirs (a thread that came and went between the samples is not
    seen at all), and the threads started are counted too."""
    total = sum(count - before.get(tid, 0) for tid, count in after.items())
    return total, len(set(after) - set(before))


def application_pid(binary, group):
    """The binary itself, below xvfb-run and dbus-run-session, in the process
    group the run was started in (another run of the same binary may be
    going on; the file may have been rebuilt meanwhile)."""
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/cmdline', 'rb') as f:
                argv0 = f.read().split(b'\0')[0].decode()
            if argv0 == binary and os.getpgid(int(entry)) == group:
                return int(entry)
        except OSError:
            pass
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--seconds', type=float, default=60)
    parser.add_argument('--settle', type=float, default=15)
    parser.add_argument('--threads', action='store_true', help='also print the switches of each thread')
    parser.add_argument('binaries', nargs='+')
    options = parser.parse_args()
    runs = []
    for binary in options.binaries:
        home = tempfile.mkdtemp(prefix='orvane-idle-')
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f'{home}/config', XDG_DATA_HOME=f'{home}/data',
                   XDG_RUNTIME_DIR=home, ORVANE_DEBUG_LOG=f'{home}/debug.log')
        env.pop('DISPLAY', None)
        env.pop('WAYLAND_DISPLAY', None)
        process = subprocess.Popen(['xvfb-run', '-a', '-s', '-screen 0 1920x1080x24', 'dbus-run-session', '--',
                                    binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        runs.append((binary, process, home))
    try:
        time.sleep(options.settle)
        pids = [application_pid(binary, process.pid) for binary, process, _ in runs]
        if None in pids:
            raise SystemExit('the application did not start: ' + ', '.join(
                binary for (binary, _, _), pid in zip(runs, pids) if pid is None))
        pid_of = {binary: pid for (binary, _, _), pid in zip(runs, pids)}
        before = [sample(pid) for pid in pids]
        time.sleep(options.seconds)
        after = [sample(pid) for pid in pids]
        for (binary, _, _), b, a in zip(runs, before, after):
            switches, started = switches_between(b[1], a[1])
            print(f'{binary}: {a[0] - b[0]:.2f} s CPU, {switches} context switches, {started} threads started '
                  f'in {options.seconds:.0f} s idle')
            if options.threads:
                for tid, count in sorted(a[1].items(), key=lambda item: b[1].get(item[0], 0) - item[1]):
                    if count != b[1].get(tid, 0):
                        print(f'  {thread_name(pid_of[binary], tid)}: {count - b[1].get(tid, 0)}')
    finally:
        # Each run is a process group of its own, ended by its id.
        for _, process, home in runs:
            try:
                os.killpg(process.pid, 15)
            except ProcessLookupError:
                pass
            process.wait()
            shutil.rmtree(home, ignore_errors=True)


main()
