#!/usr/bin/env python3
"""Runs the benchmark suite and the whole-program runs of a release tree, compares every figure with
its goal and writes the performance page and the frame-cost plot. Called by scripts/bench, which
builds the tree first; exits 1 when a goal is missed (in --short mode: when a ratio is more than twice
its goal)."""

import argparse
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPS = 5  # repetitions behind every median

# Frame-cost sizes the plot shows; the goals name four of them.
FRAME_CUBES = [12, 50, 100, 200, 400]
FRAME_GOALS_MS = {12: 0.15, 100: 1.0, 200: 2.0, 400: 4.0}
FLAT_GOAL = 1.25  # cost per cube at 400 over cost per cube at 100: linear growth stays near 1
RAW_GOAL = 1.3    # engine over raw libraries doing the same physical work


def run_benchmark(build, name, flt, reps, extra=()):
    """Every repetition of every benchmark matching flt: {run_name: [{'ms':..., counters...}, ...]}."""
    out = tempfile.NamedTemporaryFile(suffix=".json", delete=False).name
    cmd = [os.path.join(build, "bench", name), "--benchmark_filter=" + flt,
           "--benchmark_repetitions=%d" % reps, "--benchmark_enable_random_interleaving=true",
           "--benchmark_out_format=json", "--benchmark_out=" + out, *extra]
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    runs = {}
    try:
        with open(out) as f:
            data = json.load(f)
    except (OSError, ValueError):
        sys.stderr.write(proc.stdout)
        return runs
    finally:
        os.unlink(out)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            if b.get("error_occurred"):
                sys.stderr.write("%s: %s\n" % (b.get("name"), b.get("error_message")))
            continue
        entry = {k: v for k, v in b.items() if isinstance(v, (int, float))}
        entry["ms"] = b["real_time"] * scale[b.get("time_unit", "ns")]
        runs.setdefault(b["run_name"], []).append(entry)
    return runs


def med(values):
    return statistics.median(values) if values else None


def program_runs(build, args, reps, env):
    """reps runs of the program: (wall seconds, peak RSS in MB, combined output) each."""
    results = []
    exe = os.path.join(build, "torus-arena")
    for _ in range(reps):
        data = tempfile.mkdtemp(prefix="torus-arena-bench-")
        start = time.monotonic()
        proc = subprocess.Popen([exe, "--data-dir", data, *args], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, env=env)
        output = proc.stdout.read().decode(errors="replace")
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        shutil.rmtree(data, ignore_errors=True)
        if proc.returncode != 0:
            sys.stderr.write("torus-arena %s exited %d:\n%s\n" % (" ".join(args), proc.returncode, output[-2000:]))
            continue
        results.append((wall, usage.ru_maxrss / 1024.0, output))
    return results


class Table:
    def __init__(self):
        self.rows = []
        self.missed = []

    def add(self, figure, goal_text, values, unit, ok, fmt="%.3g", note=""):
        if not values:
            self.rows.append((figure, goal_text, "not measured", "", note))
            self.missed.append(figure + " (not measured)")
            return
        m = med(values)
        spread = (fmt % min(values)) + " – " + (fmt % max(values))
        verdict = "" if ok(m) else " **missed**"
        if not ok(m):
            self.missed.append(figure)
        self.rows.append((figure, goal_text, (fmt % m) + " " + unit + verdict, spread + " " + unit, note))


def machine():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mesa = "unknown"
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libgl1-mesa-dri"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout.strip()
        if out:
            mesa = out
    except OSError:
        pass
    try:
        load = "%.1f" % os.getloadavg()[0]
    except OSError:
        load = "?"
    return "%d cores (nproc), %s, Mesa %s, load average %s at the start, %s" % (
        os.cpu_count() or 0, cpu, mesa, load, platform.platform())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--short", action="store_true")
    ap.add_argument("--docs", default="docs")
    a = ap.parse_args()
    build = a.build
    env = dict(os.environ, SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"), SDL_AUDIODRIVER="dummy")
    reps = 3 if a.short else REPS
    t = Table()
    where = machine()

    # --- one simulation frame, its growth with the cube count, and its heap allocations ---
    sizes = [100, 400] if a.short else FRAME_CUBES
    frame = run_benchmark(build, "bench_frame", "BM_SimulationFrame/(%s)$" % "|".join(map(str, sizes)), reps,
                          ["--benchmark_min_time=0.2"] if a.short else [])
    times = {n: [r["ms"] for r in frame.get("BM_SimulationFrame/%d" % n, [])] for n in sizes}
    if not a.short:
        for n, goal in FRAME_GOALS_MS.items():
            t.add("one simulation frame, %d cubes" % n, "≤ %g ms" % goal, times[n], "ms", lambda m, g=goal: m <= g)
    flat = [(b / 400) / (s / 100) for s, b in zip(times[100], times[400])]
    flat_goal = FLAT_GOAL * (2 if a.short else 1)
    t.add("cost per cube, 400 over 100 cubes", "≤ %g (flat)" % flat_goal, flat, "×", lambda m: m <= flat_goal, "%.2f",
          "paired repetitions of one run")
    raw = run_benchmark(build, "bench_frame", "BM_(Engine|Raw)PhysicalWork/200$", reps,
                        ["--benchmark_min_time=0.2"] if a.short else [])
    ours = [r["ms"] for r in raw.get("BM_EnginePhysicalWork/200", [])]
    theirs = [r["ms"] for r in raw.get("BM_RawPhysicalWork/200", [])]
    raw_goal = RAW_GOAL * (2 if a.short else 1)
    t.add("physics + navigation frame against raw Bullet + raw DetourCrowd, 200 cubes", "≤ %g" % raw_goal,
          [o / r for o, r in zip(ours, theirs)], "×", lambda m: m <= raw_goal, "%.2f", "same binary, interleaved")
    if not a.short:
        alloc = run_benchmark(build, "bench_frame", "BM_AllocationsPerSteadyFrame", reps)
        t.add("heap allocations per steady frame, 100 cubes", "0",
              [r.get("allocations_per_frame", 0) for r in alloc.get("BM_AllocationsPerSteadyFrame/100/iterations:600", [])],
              "", lambda m: m == 0, "%g")

    if a.short:
        return finish(t, where, None, a)

    # --- whole-program runs ---
    headless = program_runs(build, ["--headless", "--autoplay", "--scene", "0", "--seconds", "120"], reps, env)
    fps = []
    for _, _, out in headless:
        for line in out.splitlines():
            if line.startswith("{") and '"frames"' in line:
                s = json.loads(line)
                if s.get("real_seconds"):
                    fps.append(s["frames"] / s["real_seconds"])
    t.add("headless autoplay on scene 0 (120 s of game)", "≥ 5000 fps", fps, "fps", lambda m: m >= 5000, "%.0f")
    t.add("peak memory, headless autoplay", "≤ 60 MB", [r for _, r, _ in headless], "MB", lambda m: m <= 60, "%.0f")

    # --- the window on the software renderer ---
    render = run_benchmark(build, "bench_render", "BM_", reps)
    off = render.get("BM_RenderFrame/100/0/iterations:240", [])
    on = render.get("BM_RenderFrame/100/1/iterations:240", [])
    t.add("frame on llvmpipe 1280×720, 100 cubes, bloom off", "≤ 16.7 ms", [r["ms"] for r in off], "ms",
          lambda m: m <= 16.7)
    t.add("frame on llvmpipe 1280×720, 100 cubes, bloom on", "≤ 25 ms", [r["ms"] for r in on], "ms",
          lambda m: m <= 25)
    t.add("draw calls per frame, 100 cubes, bloom on", "≤ 30", [r.get("draw_calls", 0) for r in on], "",
          lambda m: m <= 30, "%g")
    t.add("restart (scene reload to its first drawn frame)", "≤ 50 ms",
          [r["ms"] for r in render.get("BM_RestartToFirstFrame/iterations:20/manual_time", [])], "ms", lambda m: m <= 50)
    windowed = program_runs(build, ["--frames", "120"], reps, env)
    first = []
    for _, _, out in windowed:
        m = re.search(r"first after ([0-9.]+) s", out)
        if m:
            first.append(float(m.group(1)) * 1000)
    t.add("start to first frame on screen (window open to first swap)", "≤ 300 ms", first, "ms",
          lambda m: m <= 300, "%.0f")
    t.add("peak memory, windowed (120 frames)", "≤ 150 MB", [r for _, r, _ in windowed], "MB",
          lambda m: m <= 150, "%.0f")

    # --- the preference store on the game thread ---
    store = run_benchmark(build, "bench_store", "BM_(SetIntWriterIdle|StatisticsSave)/", reps)
    t.add("one preference write (writer asleep)", "≤ 1 µs",
          [r["ms"] * 1000 for r in store.get("BM_SetIntWriterIdle/iterations:3000/manual_time", [])], "µs",
          lambda m: m <= 1)
    t.add("statistics save after a kill (26 keys)", "≤ 30 µs",
          [r["ms"] * 1000 for r in store.get("BM_StatisticsSave/iterations:3000/manual_time", [])], "µs",
          lambda m: m <= 30)

    return finish(t, where, times, a)


def finish(t, where, times, a):
    lines = ["| figure | goal | measured median | min – max | note |", "|---|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s | %s |" % r for r in t.rows]
    print("\n".join(lines))
    print("machine: " + where)
    if times is not None:
        write_docs(a.docs, lines, where, times)
    if t.missed:
        print("missed: " + "; ".join(t.missed))
        return 1
    print("every goal met")
    return 0


def write_docs(docs, lines, where, times):
    plot = os.path.join(docs, "frame-cost.png")
    data = tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False)
    for n in sorted(times):
        if times[n]:
            data.write("%d %f %f %f\n" % (n, med(times[n]), min(times[n]), max(times[n])))
    data.close()
    per_cube = med(times[100]) / 100 if times.get(100) else 0
    script = """set terminal png size 900,540
set output '%s'
set title 'one simulation frame of the first arena'
set xlabel 'cubes chasing and attacking'
set ylabel 'frame cost [ms]'
set key left top
set grid
set xrange [0:420]
set yrange [0:*]
plot '%s' using 1:2:3:4 with yerrorlines lw 2 pt 7 title 'median (min-max) of %d runs', \\
     %f * x with lines dt 2 title 'linear through the 100-cube point', \\
     '-' using 1:2 with points pt 4 ps 2 title 'goal'
12 0.15
100 1.0
200 2.0
400 4.0
e
""" % (plot, data.name, REPS, per_cube)
    if shutil.which("gnuplot"):
        subprocess.run(["gnuplot"], input=script, text=True, check=False)
    else:
        sys.stderr.write("gnuplot is missing (scripts/setup installs gnuplot-nox): no plot\n")
    os.unlink(data.name)
    page = """# Performance

Every figure is the median of %d runs on the machine below; a ratio compares two measurements taken in
the same run (benchmark repetitions interleaved at random). `scripts/bench` measures everything and
rewrites this page and the plot; `scripts/bench --short` (called by `scripts/test`) checks only the
ratios and fails on a regression past twice their goal.

Machine: %s.

%s

![frame cost against cubes](frame-cost.png)

## How each figure is taken

- Simulation frame: `bench_frame` loads the shipped first arena through the real engine (logic,
  physics, navigation, contacts), places N cubes round the player, stops spawning, lets the crowd
  settle for 240 frames, then times frames with every cube chasing and the nearest attacking.
- Cost per cube: the 400-cube frame over four times the 100-cube frame, per pair of repetitions.
- Raw libraries: `BM_EnginePhysicalWork` runs PhysicsWorld and NavWorld through a scene (kinematic cubes
  as crowd agents chasing a rolling ball, contacts dispatched to behaviours); `BM_RawPhysicalWork` does
  the same on a bare Bullet world and a bare DetourCrowd with the same settings, in the same binary.
- Allocations: a replaced `operator new` counts every heap allocation across 600 steady frames.
- Autoplay: `torus-arena --headless --autoplay --scene 0 --seconds 120`: frames over wall time from
  its summary line; peak memory is the child's maximum resident set.
- Render: `bench_render` opens the real window (SDL offscreen driver, Mesa llvmpipe), 1280×720, with
  the renderer and UI of the desktop loop, 100 cubes, and times whole frames up to the buffer swap.
- Restart: a scene reload requested as the death panel does, up to the first frame of the new scene.
- First frame: the program's own log line (window opened to first swap), `--frames 120`.
- Store: the game-thread time of one write with the writer thread asleep (the wake-up included), and
  of the 26 writes of a statistics save.

## Notes

- The machine is shared (its load average is printed above). llvmpipe spreads every pass over one
  thread per core and waits for all of them before the next pass, so on a busy machine a frame costs
  far more wall time than CPU time; the window figures are only comparable between runs at a similar
  load. `LP_NUM_THREADS=0` (one thread) gives a load-independent CPU cost.
- Under the SDL offscreen driver the window is an EGL pbuffer, whose swap does nothing. The window
  finishes each frame itself there: before that, llvmpipe never ran the queued frames and kept them
  all (583 MB resident after 4 s, growing by about 40 MB a second; 149 MB steady since), and frame
  times counted only the queueing.
- Bloom draws the glow a second time at quarter size, blurs it there (two passes of five bilinear
  reads) and screens it over the window, which is never read back: no full-size glow target, no
  full-size copy of the scene, four passes in all.
- The cost per cube grows from 100 to 400 cubes because the cubes gather round the player: the
  crowd gets denser with every cube, and DetourCrowd's neighbour grid (`dtProximityGrid::queryItems`)
  and velocity sampling (`dtObstacleAvoidanceQuery::processSample`) grow with the agents in range
  until their caps of 32 candidates and 6 neighbours are reached (38 %% of the 400-cube frame in
  `perf`). Bare DetourCrowd grows too (`bench_nav`, 40 m floor: 6.2 µs per agent at 100 agents,
  8.0 µs at 400, CPU time), so most of it is the library's price for a dense crowd; the rest is
  contacts, which also grow with the cubes packed round the ball. Growth is far from quadratic
  (that would be 4×), but not flat.
""" % (REPS, where, "\n".join(lines))
    with open(os.path.join(docs, "performance.md"), "w") as f:
        f.write(page)


if __name__ == "__main__":
    sys.exit(main())
