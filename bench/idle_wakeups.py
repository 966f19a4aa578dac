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
    ticks = os.sysconf('SC_CLK_TCK')
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / ticks  # utime + stime, all threads
    switches = 0
    for status in glob.glob(f'/proc/{pid}/task/*/status'):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches')):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu, switches


def application_pid(root):
    """The binary itself, below xvfb-run and dbus-run-session."""
    target = os.path.realpath(root)
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                if os.path.realpath(f'/proc/{entry}/exe') == target:
                    return int(entry)
            except OSError:
                pass
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--seconds', type=float, default=60)
    parser.add_argument('--settle', type=float, default=15)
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
    time.sleep(options.settle)
    pids = [application_pid(binary) for binary, _, _ in runs]
    before = [sample(pid) for pid in pids]
    time.sleep(options.seconds)
    after = [sample(pid) for pid in pids]
    for (binary, process, home), b, a in zip(runs, before, after):
        print(f'{binary}: {a[0] - b[0]:.2f} s CPU, {a[1] - b[1]} context switches in {options.seconds:.0f} s idle')
        os.killpg(process.pid, 15)
        process.wait()
        shutil.rmtree(home, ignore_errors=True)


main()
