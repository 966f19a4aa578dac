#!/usr/bin/env python3
"""clang-tidy over the files of a compilation database that match a regex,
skipping each file whose every input is unchanged since it last passed.

    tools/clang_tidy_cached.py BUILD_DIR ROOT REGEX JOBS

The check is the same as run-clang-tidy's (`clang-tidy-19 -p BUILD_DIR
-quiet FILE` for each file); only its passes are remembered. A file's key is
a hash of everything its result depends on: clang-tidy's version, each
.clang-tidy in the file's folder or above, the file's compile command(s) and the content of
the file and of every header it includes. The header list is the one the
compiler wrote for the build (`ninja -t deps`), so the main build must have
run first; a file whose list is missing or stale, or one with an input newer
than its object, is checked every time. A
failure is never remembered. Paths inside ROOT and BUILD_DIR are written
relative to them, so clean clones of the project share one cache (in
$XDG_CACHE_HOME/orvane/clang-tidy, like ccache's).

Exit status: 0 when every file passes, 1 otherwise (the warnings and errors
are printed on stderr; clang-tidy's whole output is in BUILD_DIR/clang-tidy.log).
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

TIDY = "clang-tidy-19"


def file_digest(path, memo):
    if path not in memo:
        try:
            with open(path, "rb") as f:
                memo[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            memo[path] = "missing"
    return memo[path]


def object_of(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    for i, arg in enumerate(args[:-1]):
        if arg == "-o":
            return args[i + 1]
    return None


def dependencies(build_dir, objects):
    """Maps each object to its inputs as the compiler listed them, or to None
    when ninja has no valid list for it."""
    found = {}
    if not objects:
        return found
    out = subprocess.run(["ninja", "-C", build_dir, "-t", "deps", *objects],
                         capture_output=True, text=True, check=False).stdout
    current = None
    for line in out.splitlines():
        if line and not line[0].isspace():
            name, _, status = line.partition(": ")
            current = name
            found[current] = [] if "(VALID)" in status else None
        elif current is not None and line.strip() and found[current] is not None:
            found[current].append(line.strip())
    return found


def main():
    build_dir, root, regex, jobs = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    build_dir = os.path.realpath(build_dir)
    cache_dir = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "orvane", "clang-tidy")
    os.makedirs(cache_dir, exist_ok=True)

    def relative(text):
        return text.replace(build_dir, "@BUILD@").replace(root, "@ROOT@")

    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        database = json.load(f)
    pattern = re.compile(regex)
    entries = {}
    for entry in database:
        if pattern.search(entry["file"]):
            entries.setdefault(entry["file"], []).append(entry)

    version = subprocess.run([TIDY, "--version"], capture_output=True, text=True, check=True).stdout
    # A rebuilt package may keep the version string.
    binary = os.stat(os.path.realpath(shutil.which(TIDY)))
    version += f"{binary.st_size} {binary.st_mtime_ns}"
    memo = {}
    common = hashlib.sha256(version.encode())

    def configs_of(file):
        """The .clang-tidy files clang-tidy may read for FILE: in its folder
        and every folder above it."""
        found = []
        folder = os.path.dirname(file)
        while True:
            config = os.path.join(folder, ".clang-tidy")
            if os.path.exists(config):
                found.append(f"{relative(config)}\0{file_digest(config, memo)}\0")
            parent = os.path.dirname(folder)
            if parent == folder:
                return "".join(found)
            folder = parent

    objects = {}
    for file, file_entries in entries.items():
        objects[file] = [(e["directory"], object_of(e)) for e in file_entries]
    deps = dependencies(build_dir, [os.path.relpath(os.path.join(d, o), build_dir)
                                    for pairs in objects.values() for d, o in pairs if o])

    mtimes = {}

    def mtime(path):
        if path not in mtimes:
            try:
                mtimes[path] = os.stat(path).st_mtime_ns
            except OSError:
                mtimes[path] = float("inf")
        return mtimes[path]

    keys = {}
    for file, file_entries in entries.items():
        key = common.copy()
        key.update(configs_of(file).encode())
        for entry, (directory, obj) in zip(file_entries, objects[file]):
            key.update(relative(entry.get("command") or " ".join(entry["arguments"])).encode() + b"\0")
            inputs = deps.get(os.path.relpath(os.path.join(directory, obj), build_dir)) if obj else None
            if inputs is None:
                key = None
                break
            # An input changed since the object was built may include headers
            # the list does not know of yet (`./dev lint` without a build).
            built = mtime(os.path.join(directory, obj))
            if any(mtime(os.path.join(build_dir, path)) > built for path in inputs):
                key = None
                break
            for path in inputs:
                absolute = os.path.realpath(os.path.join(build_dir, path))
                key.update(f"{relative(absolute)}\0{file_digest(absolute, memo)}\0".encode())
        keys[file] = key.hexdigest() if key else None

    def passed_before(file):
        return keys[file] is not None and os.path.exists(os.path.join(cache_dir, keys[file]))

    to_check = [f for f in sorted(entries) if not passed_before(f)]

    def check(file):
        result = subprocess.run([TIDY, "-p", build_dir, "-quiet", file], capture_output=True, text=True, check=False)
        if result.returncode == 0 and keys[file] is not None:
            with open(os.path.join(cache_dir, keys[file]), "w", encoding="utf-8") as marker:
                marker.write(relative(file) + "\n")
        return file, result

    failures = []
    with open(os.path.join(build_dir, "clang-tidy.log"), "w", encoding="utf-8") as log:
        log.write(f"{len(entries)} files, {len(entries) - len(to_check)} unchanged since they passed\n")
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
            for file, result in pool.map(check, to_check):
                log.write(f"--- {file}: exit {result.returncode}\n{result.stdout}{result.stderr}")
                if result.returncode != 0:
                    failures.append((file, result))
    faults = set()
    for file, result in failures:
        lines = [line for line in (result.stdout + result.stderr).splitlines() if re.search(r"(warning|error):", line)]
        faults.update(lines or [f"{file}: clang-tidy exited with status {result.returncode}"])
    for line in sorted(faults):
        sys.stderr.write(line + "\n")
    print(f"clang-tidy: {len(entries)} files, {len(entries) - len(to_check)} unchanged since they passed, "
          f"{len(to_check)} checked, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
