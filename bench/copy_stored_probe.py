#!/usr/bin/env python3
"""Copy -> stored, as another process sees it: copies N unique texts with
xclip and, for each, polls the history database (read-only, every 0.5 ms)
until the row is there. Prints the latencies in milliseconds as JSON.
  copy_stored_probe.py DATABASE N"""
import json
import sqlite3
import subprocess
import sys
import time


def main():
    database, runs = sys.argv[1], int(sys.argv[2])
    connection = sqlite3.connect(f'file:{database}?mode=ro', uri=True, timeout=5)
    latencies = []
    owners = []
    for i in range(runs):
        text = f'footprint probe {i} {time.time_ns()}'
        started = time.perf_counter()
        owner = subprocess.Popen(['xclip', '-quiet', '-selection', 'clipboard'], stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        owners.append(owner)
        deadline = started + 10
        while True:
            row = connection.execute('SELECT 1 FROM clipboard_history WHERE content = ?', (text,)).fetchone()
            if row:
                latencies.append((time.perf_counter() - started) * 1000)
                break
            if time.perf_counter() > deadline:
                sys.exit(f'copy {i} was not stored within 10 s')
            time.sleep(0.0005)
        # Let the monitor settle before the next copy, as a person would.
        time.sleep(0.3)
    for owner in owners:
        owner.kill()
        owner.wait()
    print(json.dumps(latencies))


main()
