#!/usr/bin/env bash
# What a cold build costs: everything `make test` builds, from an empty build
# folder with the compiler cache off, as CI builds it (warnings as errors).
# Prints the wall time, user+system processor minutes, peak memory and the
# slowest compile units and link steps (from .ninja_log).
#
# usage: tools/build-cost.sh [BUILD_DIR] [JOBS]
#   BUILD_DIR  scratch build folder, emptied first (default build-cost)
#   JOBS       parallel jobs (default: nproc)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$here/build-cost}")
jobs=${2:-$(nproc)}
[ "$build" != "$here" ] || { echo "refusing to empty the source folder" >&2; exit 2; }

rm -rf "$build"
export CCACHE_DISABLE=1
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELVARO_WERROR=ON \
  -DPELVARO_CCACHE=OFF >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log" >&2; exit 1; }
rm -f "$build.configure.log"

# Children's rusage is the build's own processor time; the sampler adds the
# machine's peak of used memory while it ran.
python3 - "$build" "$jobs" <<'EOF'
import os, resource, subprocess, sys, threading, time

build, jobs = sys.argv[1], sys.argv[2]

def used_mib():
    info = {}
    with open("/proc/meminfo") as f:
        for line in f:
            key, value = line.split(":", 1)
            info[key] = int(value.split()[0])
    return (info["MemTotal"] - info["MemAvailable"]) / 1024

base = used_mib()
peak = [base]
done = threading.Event()
def sample():
    while not done.wait(0.5):
        peak[0] = max(peak[0], used_mib())
threading.Thread(target=sample, daemon=True).start()

start = time.monotonic()
rc = subprocess.call(["cmake", "--build", build, "--", "-j", jobs])
wall = time.monotonic() - start
done.set()
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
if rc != 0:
    sys.exit(rc)

def parse_log(path):
    rows = {}
    with open(path) as f:
        next(f)  # "# ninja log vN"
        for line in f:
            start_ms, end_ms, _mtime, output, _hash = line.rstrip("\n").split("\t")
            rows[output] = (int(end_ms) - int(start_ms)) / 1000
    return rows

rows = parse_log(os.path.join(build, ".ninja_log"))
# GCC's precompiled headers end in .gch, clang's in .pch.
compiles = sorted(((s, o) for o, s in rows.items() if o.endswith((".o", ".gch", ".pch"))), reverse=True)
links = sorted(((s, o) for o, s in rows.items()
                if not o.endswith((".o", ".gch", ".pch", ".h", ".hxx", ".cpp", ".cxx", ".moc", ".stamp"))
                and "autogen" not in o
                and not o.startswith(("/", "engines/"))),
               reverse=True)

cpu = (usage.ru_utime + usage.ru_stime) / 60
print()
print(f"cold build of everything `make test` builds, {jobs} jobs, compiler cache off")
print(f"  wall time        {wall / 60:6.1f} min")
print(f"  processor time   {cpu:6.1f} min (user {usage.ru_utime / 60:.1f} + system {usage.ru_stime / 60:.1f})")
print(f"  peak memory      {peak[0] - base:6.0f} MiB used above the start "
      f"(largest single process {usage.ru_maxrss / 1024:.0f} MiB)")
print(f"  compile units    {len(compiles)} ({sum(s for s, _ in compiles) / 60:.1f} min of wall time added up)")
print(f"  link steps       {len(links)} ({sum(s for s, _ in links) / 60:.1f} min)")
print("\n15 slowest compile units (s):")
for seconds, output in compiles[:15]:
    print(f"  {seconds:6.1f}  {output}")
print("\n10 slowest link steps (s):")
for seconds, output in links[:10]:
    print(f"  {seconds:6.1f}  {output}")
EOF
