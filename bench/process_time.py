#!/usr/bin/env python3
"""Runs a command N times as a whole process and prints, as JSON, each run's
wall time and CPU time (user + system, from wait4) in milliseconds. CPU time
is what a loaded machine changes least.
  process_time.py N [--input FILE] COMMAND [ARG...]"""
import json
import os
import sys
import time


def main():
    runs = int(sys.argv[1])
    args = sys.argv[2:]
    stdin_path = '/dev/null'
    if args[:1] == ['--input']:
        stdin_path, args = args[1], args[2:]
    walls, cpus = [], []
    for _ in range(runs):
        actions = [(os.POSIX_SPAWN_OPEN, 0, stdin_path, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, '/dev/null', os.O_WRONLY, 0)]
        started = time.perf_counter()
        pid = os.posix_spawnp(args[0], args, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        walls.append((time.perf_counter() - started) * 1000)
        cpus.append((usage.ru_utime + usage.ru_stime) * 1000)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f'{" ".join(args)} exited with {os.waitstatus_to_exitcode(status)}')
    print(json.dumps({'wall': walls, 'cpu': cpus}))


main()
