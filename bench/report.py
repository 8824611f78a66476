#!/usr/bin/env python3
"""Runs the benchmark suite and the whole-program runs of a release tree, compares every figure with
its goal and writes the performance page and the frame-cost plot. Called by scripts/bench, which
builds the tree first; exits 1 when a goal is missed (in --short mode: when a ratio is more than twice
its goal). With --peer it also runs the same physical work in Godot 3 (bench/peer), interleaved."""

import argparse
import json
import os
import platform
import random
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
# Cost per cube at 400 over cost per cube at 100. The goal is linear growth, not quadratic: an
# all-pairs cost would give 4, so 2 leaves room for what a denser crowd costs DetourCrowd itself
# (its own growth is measured in the same run and printed beside the figure).
FLAT_GOAL = 2.0
NAV_FRAMES = 600  # bench_nav's timed frames per repetition (kTimedFrames there)
RAW_GOAL = 1.3    # engine over raw libraries doing the same physical work
CROWD_CAP = 512   # nav::kMaxAgents: agents in the crowd at once (more stand still)
PEER_CUBES = [12, 100, 200, 400]
WORST_SECONDS = 600     # one whole autoplay run per arena, frame by frame
WORST_P99_GOAL = 2.0    # 99th percentile over the median
WORST_MAX_MS = 4.0      # no simulation frame above this
WORST_RUNS = 5          # runs of the same seed per arena: frame k does the same work in each
PHONE_GOAL = 2.5        # 2400x1080 bloom on over 1280x720 bloom on
IDLE_GOAL = 5.0         # [% of one core] on a still screen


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
        entry["cpu_ms"] = b["cpu_time"] * scale[b.get("time_unit", "ns")]
        runs.setdefault(b["run_name"], []).append(entry)
    return runs


def med(values):
    return statistics.median(values) if values else None


def program_runs(build, args, reps, env):
    """reps runs of the program: (wall seconds, peak RSS in MB, combined output, launch time on the
    monotonic clock) each."""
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
        results.append((wall, usage.ru_maxrss / 1024.0, output, start))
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
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version} ", "libgl1-mesa-dri"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout.strip()
        if out:
            mesa = out.split()[0]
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
    ap.add_argument("--peer", action="store_true")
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
            runs = frame.get("BM_SimulationFrame/%d" % n, [])
            note = ""
            if runs:
                note = "%d of %d cubes in the crowd (cap %d); %.1f destination lookups a frame (the ball stands " \
                       "still here: a target that did not move is not looked up again)" % (
                    med([r.get("agents_in_crowd", 0) for r in runs]), n, CROWD_CAP,
                    med([r.get("destination_lookups_per_frame", 0) for r in runs]))
            t.add("one simulation frame, %d cubes" % n, "≤ %g ms" % goal, times[n], "ms", lambda m, g=goal: m <= g,
                  note=note)
    flat = [(b / 400) / (s / 100) for s, b in zip(times[100], times[400])]
    flat_goal = FLAT_GOAL * (2 if a.short else 1)
    flat_note = "paired repetitions of one run"
    if not a.short:
        crowd = run_benchmark(build, "bench_nav", "BM_RawDetourFrame/(100|400)/", reps)
        c100 = [r["ms"] for r in crowd.get("BM_RawDetourFrame/100/iterations:%d" % NAV_FRAMES, [])]
        c400 = [r["ms"] for r in crowd.get("BM_RawDetourFrame/400/iterations:%d" % NAV_FRAMES, [])]
        if c100 and c400:
            flat_note += "; bare DetourCrowd alone: %.2f × (%.1f → %.1f µs per agent)" % (
                (med(c400) / 400) / (med(c100) / 100), med(c100) * 10, med(c400) * 2.5)
    flat_note += "; every cube in the crowd, whose cap is %d agents (more would stand still)" % CROWD_CAP
    t.add("cost per cube, 400 over 100 cubes", "≤ %g (linear; quadratic is 4)" % flat_goal, flat, "×",
          lambda m: m <= flat_goal, "%.2f", flat_note)
    # The benchmarks refuse a figure when the ball left the floor or no cube touched it: then the row
    # reads "not measured" and the goal is missed, in the short form too.
    raw = run_benchmark(build, "bench_frame", "BM_(Engine|Raw)PhysicalWork/200/", reps)
    ours_runs = raw.get("BM_EnginePhysicalWork/200/iterations:600", [])
    theirs_runs = raw.get("BM_RawPhysicalWork/200/iterations:600", [])
    raw_goal = RAW_GOAL * (2 if a.short else 1)
    raw_note = "same binary, interleaved, CPU time"
    if ours_runs and theirs_runs:
        raw_note += "; ball on the floor (lowest centre %.3f m), cube–ball contact calls a frame: %.1f (ours), " \
                    "%.1f touching pairs a step (raw)" % (
                        min(r.get("ball_lowest_y", 0) for r in ours_runs + theirs_runs),
                        med([r.get("ball_contacts_per_frame", 0) for r in ours_runs]),
                        med([r.get("ball_contacts_per_frame", 0) for r in theirs_runs]))
    t.add("physics + navigation frame against raw Bullet + raw DetourCrowd, 200 cubes", "≤ %g" % raw_goal,
          [o["cpu_ms"] / r["cpu_ms"] for o, r in zip(ours_runs, theirs_runs)], "×", lambda m: m <= raw_goal, "%.2f",
          raw_note)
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
    for _, _, out, _ in headless:
        for line in out.splitlines():
            if line.startswith("{") and '"frames"' in line:
                s = json.loads(line)
                if s.get("real_seconds"):
                    fps.append(s["frames"] / s["real_seconds"])
    t.add("headless autoplay on scene 0 (120 s of game)", "≥ 5000 fps", fps, "fps", lambda m: m >= 5000, "%.0f")
    t.add("peak memory, headless autoplay", "≤ 60 MB", [r for _, r, _, _ in headless], "MB", lambda m: m <= 60, "%.0f")

    # --- the window on the software renderer ---
    render = run_benchmark(build, "bench_render", "BM_", reps)
    off = render.get("BM_RenderFrame/100/0/1280/720/iterations:240", [])
    on = render.get("BM_RenderFrame/100/1/1280/720/iterations:240", [])
    phone_off = render.get("BM_RenderFrame/100/0/2400/1080/iterations:240", [])
    phone_on = render.get("BM_RenderFrame/100/1/2400/1080/iterations:240", [])

    def glow_note(o, n, megapixels):
        if not o or not n:
            return ""
        return "the glow passes: %.2f ms per megapixel" % ((med([r["ms"] for r in n]) - med([r["ms"] for r in o])) / megapixels)
    t.add("frame on llvmpipe 1280×720, 100 cubes, bloom off", "≤ 16.7 ms", [r["ms"] for r in off], "ms",
          lambda m: m <= 16.7)
    t.add("frame on llvmpipe 1280×720, 100 cubes, bloom on", "≤ 25 ms", [r["ms"] for r in on], "ms",
          lambda m: m <= 25, note=glow_note(off, on, 1280 * 720 / 1e6))
    t.add("frame on llvmpipe 2400×1080 (a phone's landscape), 100 cubes, bloom off", "— (not gated)",
          [r["ms"] for r in phone_off], "ms", lambda m: True)
    t.add("frame on llvmpipe 2400×1080, 100 cubes, bloom on", "— (not gated)", [r["ms"] for r in phone_on], "ms",
          lambda m: True, note=glow_note(phone_off, phone_on, 2400 * 1080 / 1e6))
    t.add("2400×1080 bloom on over 1280×720 bloom on (2.81 × the pixels)", "≤ %g" % PHONE_GOAL,
          [p["ms"] / r["ms"] for p, r in zip(phone_on, on)], "×", lambda m: m <= PHONE_GOAL, "%.2f",
          "repetitions of one run, interleaved")
    t.add("draw calls per frame, 100 cubes, bloom on", "≤ 30", [r.get("draw_calls", 0) for r in on], "",
          lambda m: m <= 30, "%g")
    t.add("restart (scene reload to its first drawn frame)", "≤ 50 ms",
          [r["ms"] for r in render.get("BM_RestartToFirstFrame/iterations:20/manual_time", [])], "ms", lambda m: m <= 50)
    windowed = program_runs(build, ["--frames", "120"], reps, env)
    first, launched = [], []
    for _, _, out, start in windowed:
        m = re.search(r"first after ([0-9.]+) s \(on screen at ([0-9.]+) s", out)
        if m:
            first.append(float(m.group(1)) * 1000)
            launched.append((float(m.group(2)) - start) * 1000)
    t.add("start to first frame on screen (window open to first swap)", "≤ 300 ms", first, "ms",
          lambda m: m <= 300, "%.0f")
    t.add("the same from the launch (process start to first swap)", "— (not gated)", launched, "ms",
          lambda m: True, "%.0f", "the wait before the window opens: loading the 108 shared libraries "
          "the Debian packages bring, and opening the stores")
    t.add("peak memory, windowed (120 frames)", "≤ 150 MB", [r for _, r, _, _ in windowed], "MB",
          lambda m: m <= 150, "%.0f")
    idle_costs(build, env, t)

    # --- the preference store on the game thread ---
    store = run_benchmark(build, "bench_store", "BM_(SetIntWriterIdle|StatisticsSave)/", reps)
    t.add("one preference write (writer idle)", "≤ 1 µs",
          [r["ms"] * 1000 for r in store.get("BM_SetIntWriterIdle/iterations:3000/manual_time", [])], "µs",
          lambda m: m <= 1)
    t.add("statistics save after a kill (26 keys)", "≤ 30 µs",
          [r["ms"] * 1000 for r in store.get("BM_StatisticsSave/iterations:3000/manual_time", [])], "µs",
          lambda m: m <= 30)
    # The store's durability promise (what a kill may cost): every write on disk within 100 ms with
    # nobody draining. Gated on the worst write seen, not a median; the kill tests check no time.
    reach = run_benchmark(build, "bench_store", "BM_WriteReachesTheFile", reps)
    for figure, runs in (("a write on disk, nobody draining (worst of 200, writer polling)",
                          reach.get("BM_WriteReachesTheFile/iterations:200/manual_time", [])),
                         ("the same for the first write after 30 s of quiet (worst of 12)",
                          reach.get("BM_WriteReachesTheFileAfterQuiet/iterations:1/repeats:1/manual_time", []))):
        worst = [r["worst_ms"] for r in runs if "worst_ms" in r]
        t.add(figure, "≤ 100 ms", worst, "ms", lambda m, w=worst: max(w) <= 100,
              note="median write %s ms" % ("%.3g" % med([r["median_ms"] for r in runs]) if runs else "?"))

    sections = [worst_frames(build, env, t)]
    if a.peer:
        sections.append(peer(build, env, t))
    return finish(t, where, times, a, sections)


def percentile(values, q):
    """The q-th percentile (0-100) of values, nearest rank."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(q / 100.0 * len(ordered) + 0.5)) - 1))]


def arenas():
    with open(os.path.join("assets", "scenes", "build.json")) as f:
        return json.load(f)["scenes"]


def worst_frames(build, env, t):
    """One whole autoplay run per arena with every frame's times written by --frame-times: rows for the
    99th percentile over the median and the slowest frame, and a section naming what the slowest did."""
    exe = os.path.join(build, "torus-arena")
    out = ["## The worst frames", "",
           "A whole %d s autoplay run on each arena, headless, seed 1, every frame timed by the program "
           "(`--frame-times`): the game thread's CPU time in `Engine::frame` (what the goals are read on: "
           "the machine is shared and a preempted frame's wall time says nothing of the game) and its "
           "wall time beside it. A run is a function of its seed, so frame k does the same work in every "
           "run: each arena runs %d times, the arenas taking turns (the runs are checked to agree frame by "
           "frame on what happened), and a frame's cost is its least over the runs, which leaves out what "
           "the neighbours' load added to one run. The wall columns are of the first run." % (WORST_SECONDS, WORST_RUNS), "",
           "| arena | frames | CPU median | CPU p99 | CPU max | wall median | wall p99 | wall max | most cubes in the crowd |",
           "|---|---|---|---|---|---|---|---|---|"]
    details = []
    names = arenas()
    # Round after round over the arenas rather than all of one arena's runs in a row: a slow spell of
    # the machine (another process, a memory scan, a clock step) then costs each arena one run, which the
    # least over the runs leaves out, instead of every run of one arena.
    runs_of = [[] for _ in names]
    for _ in range(WORST_RUNS):
        for index, name in enumerate(names):
            data = tempfile.mkdtemp(prefix="torus-arena-bench-")
            times_file = os.path.join(data, "frames.tsv")
            proc = subprocess.run([exe, "--headless", "--autoplay", "--scene", str(index), "--seconds", str(WORST_SECONDS),
                                   "--seed", "1", "--data-dir", os.path.join(data, "d"), "--frame-times", times_file],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
            rows = []
            if proc.returncode == 0:
                with open(times_file) as f:
                    header = f.readline().rstrip("\n").split("\t")
                    for line in f:
                        rows.append(dict(zip(header, map(float, line.split("\t")))))
                runs_of[index].append(rows)
            else:
                sys.stderr.write("torus-arena --frame-times on %s exited %d:\n%s\n" % (name, proc.returncode, proc.stdout[-2000:]))
            shutil.rmtree(data, ignore_errors=True)
    for index, name in enumerate(names):
        runs = runs_of[index]
        figure = "simulation frame, %d s autoplay on %s" % (WORST_SECONDS, name)
        what = lambda r: tuple(v for k, v in r.items() if k not in ("wall_us", "cpu_us"))
        if not runs or any(len(r) != len(runs[0]) or any(what(a) != what(b) for a, b in zip(r, runs[0])) for r in runs):
            if runs:
                sys.stderr.write("the runs of %s did not agree frame by frame\n" % name)
            t.add(figure + ": 99th percentile over median", "≤ %g" % WORST_P99_GOAL, [], "×", lambda m: True)
            continue
        rows = [dict(r, cpu_us=min(run[i]["cpu_us"] for run in runs)) for i, r in enumerate(runs[0])]
        cpu = [r["cpu_us"] / 1000 for r in rows]
        wall = [r["wall_us"] / 1000 for r in rows]
        cm, cp, cx = med(cpu), percentile(cpu, 99), max(cpu)
        wm, wp, wx = med(wall), percentile(wall, 99), max(wall)
        crowd = max(int(r["crowd"]) for r in rows)
        slow_wall = max(rows, key=lambda r: r["wall_us"])
        t.add(figure + ": 99th percentile over median", "≤ %g" % WORST_P99_GOAL, [cp / cm], "×",
              lambda m: m <= WORST_P99_GOAL, "%.2f", "CPU time; median %.3f ms, p99 %.3f ms" % (cm, cp))
        t.add(figure + ": slowest frame", "≤ %g ms" % WORST_MAX_MS, [cx], "ms", lambda m: m <= WORST_MAX_MS, "%.3g",
              "CPU time; the slowest in wall time, %.3g ms, is frame %d with %.3g ms of CPU: the rest of it the "
              "game thread waited (a download's answer is handed over at a set frame, which waits for the "
              "network if it has not answered; or the machine's load)" % (
                  wx, slow_wall["frame"], slow_wall["cpu_us"] / 1000))
        out.append("| %s | %d | %.3f ms | %.3f ms | %.3f ms | %.3f ms | %.3f ms | %.3f ms | %d (cap %d) |" % (
            name, len(rows), cm, cp, cx, wm, wp, wx, crowd, CROWD_CAP))
        worst = sorted(rows, key=lambda r: -r["cpu_us"])[:6]
        lines = []
        for r in worst:
            did = []
            for key, word in (("scene_loads", "a scene load"), ("cubes_made", "cubes made"),
                              ("other_made", "other instances made"), ("kills", "kills"), ("bombs", "bombs"),
                              ("deaths", "deaths")):
                if r.get(key):
                    did.append(word if key == "scene_loads" else "%d %s" % (r[key], word))
            if r["frame"] == 1:
                did.insert(0, "the run's first frame (every component's first-frame call)")
            lines.append("frame %d: %.3f ms CPU, %s" % (r["frame"], r["cpu_us"] / 1000, ", ".join(did) or "nothing but the run"))
        details.append("- %s, its slowest frames: %s." % (name, "; ".join(lines)))
    return "\n".join(out + [""] + details)


def cpu_seconds(pid):
    """utime + stime of a running process (all its threads) in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# A still screen reached by scripted input, and the window of wall time over which its cost is read.
# A first start asks the ads consent question, then offers the game service's sign-in: both are answered.
FIRST_START = [{"real": 1, "press": "AdConsentPrompt/Panel/NonPersonalised"},
               {"real": 2, "press": "GameServicePrompt/Panel/Cancel"}]
IDLE_SCREENS = [
    ("start screen", [], FIRST_START, (5, 11)),
    ("pause menu", ["--pref", "zuboAdsManager.isEnabledMaster=int:0"], FIRST_START + [{"real": 2.5, "press": "Hud/Start/StartButton"}, {"real": 4, "key": "back"}], (8, 14)),
    ("death panel", ["--pref", "MaxStartHealth=float:3"], FIRST_START + [{"real": 2.5, "press": "Hud/Start/StartButton"}], (20, 26)),
]


def idle_costs(build, env, t, reps=3):
    """CPU time over wall time of the windowed program resting on each still screen, the screens run
    side by side (each one's own CPU time is counted, not the machine's)."""
    exe = os.path.join(build, "torus-arena")
    costs = {name: [] for name, _, _, _ in IDLE_SCREENS}
    for _ in range(reps):
        running = []
        for name, prefs, steps, (a, b) in IDLE_SCREENS:
            data = tempfile.mkdtemp(prefix="torus-arena-bench-")
            script = os.path.join(data, "script.json")
            with open(script, "w") as f:
                json.dump(steps + [{"real": b + 2, "quit": True}], f)
            args = [exe, "--data-dir", os.path.join(data, "d"), "--script", script,
                    "--pref", "isOnStart Quality Int Data=int:0", "--pref", "TutorialController_isEnabled=int:0", *prefs]
            proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            running.append((name, proc, time.monotonic(), a, b, data))
        marks = {}
        deadline = max(r[4] for r in running)
        t0 = min(r[2] for r in running)
        while time.monotonic() - t0 < deadline + 0.2:
            now = time.monotonic()
            for name, proc, started, a, b, _ in running:
                for edge in (a, b):
                    if (name, edge) not in marks and now - started >= edge and proc.poll() is None:
                        marks[(name, edge)] = (time.monotonic(), cpu_seconds(proc.pid))
            time.sleep(0.05)
        for name, proc, _, a, b, data in running:
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
            shutil.rmtree(data, ignore_errors=True)
            if (name, a) in marks and (name, b) in marks:
                (w0, c0), (w1, c1) = marks[(name, a)], marks[(name, b)]
                costs[name].append(100.0 * (c1 - c0) / (w1 - w0))
    for name, _, _, (a, b) in IDLE_SCREENS:
        t.add("idle CPU on the %s, windowed" % name, "≤ %g %% of a core" % IDLE_GOAL, costs[name], "%",
              lambda m: m <= IDLE_GOAL, "%.2g", "seconds %d to %d after the launch, nobody touching it" % (a, b))


def peer(build, env, t, reps=REPS):
    """The physical work of BM_EnginePhysicalWork in Godot 3 (bench/peer), each repetition of ours and
    the peer's run back to back in random order; the ratio per pair."""
    godot = shutil.which("godot3-server")
    if not godot:
        for n in PEER_CUBES:
            t.add("physical work against Godot 3 headless, %d cubes" % n, "— (not gated)", [], "×", lambda m: True)
        return ""
    version = subprocess.run([godot, "--version"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True).stdout.strip().splitlines()[-1]
    results = {n: {"ours": [], "peer": []} for n in PEER_CUBES}
    jobs = [(n, side) for n in PEER_CUBES for side in ("ours", "peer") for _ in range(reps)]
    random.shuffle(jobs)
    for n, side in jobs:
        if side == "ours":
            runs = run_benchmark(build, "bench_frame", "BM_EnginePhysicalWork/%d/" % n, 1)
            for r in runs.get("BM_EnginePhysicalWork/%d/iterations:600" % n, []):
                results[n]["ours"].append(r)
        else:
            proc = subprocess.run([godot, "--path", os.path.join("bench", "peer"), "--fixed-fps", "60", "-s", "chase.gd",
                                   "--cubes=%d" % n], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  env=dict(env, LC_ALL="C.UTF-8"))
            line = next((l for l in proc.stdout.splitlines() if l.startswith("{")), None)
            if line is None:
                sys.stderr.write("godot3-server with %d cubes printed no figure:\n%s\n" % (n, proc.stdout[-2000:]))
                continue
            r = json.loads(line)
            if not (0.45 <= r["ball_lowest_y"] and r["ball_highest_y"] <= 0.55) or r["ball_contacts"] == 0:
                sys.stderr.write("the peer's ball left the floor or met no cube: %s\n" % line)
                continue
            results[n]["peer"].append(r)
    out = ["## Against a peer: Godot %s" % version, "",
           "| cubes | ours (wall) | Godot (wall) | its chase script | ours over Godot | cube–ball contacts (ours / Godot) |",
           "|---|---|---|---|---|---|"]
    for n in PEER_CUBES:
        ours = results[n]["ours"]
        theirs = results[n]["peer"]
        ratios = [o["ms"] / (p["frame_us"] / 1000) for o, p in zip(ours, theirs)]
        t.add("physical work against Godot 3 headless, %d cubes" % n, "— (not gated)", ratios, "×", lambda m: True,
              "%.2f", "pairs of runs interleaved at random; below 1 is cheaper than Godot")
        if ours and theirs:
            out.append("| %d | %.3f ms | %.3f ms | %.3f ms | %.2f × | %.1f a frame / %d in 600 frames |" % (
                n, med([o["ms"] for o in ours]), med([p["frame_us"] for p in theirs]) / 1000,
                med([p["chase_us"] for p in theirs]) / 1000, med(ratios),
                med([o.get("ball_contacts_per_frame", 0) for o in ours]), med([p["ball_contacts"] for p in theirs])))
    return "\n".join(out + ["", PEER_DIFFERENCES])


PEER_DIFFERENCES = """The same work on both sides: a 40 m floor (a kinematic slab), the 1 kg ball of radius 0.5 m
(friction 1, angular damping 0.05, swept against tunnelling) rolled by the joystick's torque of 5 with
its spin capped at 5 rad/s, N cubes of 1 m starting on the same disc and chasing the ball over a
navigation mesh at 3.5 m/s, each a trigger volume that feels the ball and the floor and not the other
cubes, physics at 50 Hz in frames of 1/60 s, 240 settling frames and 600 timed ones. What differs:

- Godot 3.2 has no crowd: each cube asks `Navigation.get_simple_path` for a path every frame and walks
  towards its first corner in GDScript, with no avoidance, so the cubes pile into one another round the
  ball. Ours is DetourCrowd with avoidance sampling (most of our frame, see above): the peer does less
  navigation work. The contact columns count different things: ours every contact call on a cube
  from the ball (begin, stay, end) per frame, Godot's the enter and exit signals of the 600 frames.
- Godot's mesh is one hand-made polygon (the floor less the agents' radius); ours is Recast's build of
  the floor.
- Godot reports a trigger's contacts by `body_entered` and `body_exited` signals only; ours also calls
  every touching pair's `onContactStay` each frame.
- The peer's frame includes its main loop, scene tree and servers (nothing is drawn: the server build
  has no renderer); ours is `Engine::frame` with its logic phases over the scene.
- Ours is timed by Google Benchmark in the bench binary, the peer by `OS.get_ticks_usec` over its 600
  frames; both are wall time, so a ratio is only as steady as the machine's load."""


def finish(t, where, times, a, sections=()):
    lines = ["| figure | goal | measured median | min – max | note |", "|---|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s | %s |" % r for r in t.rows]
    print("\n".join(lines))
    try:
        where += ", load average %.1f at the end" % os.getloadavg()[0]
    except OSError:
        pass
    print("machine: " + where)
    if times is not None:
        write_docs(a.docs, lines, where, times, sections)
    if t.missed:
        print("missed: " + "; ".join(t.missed))
        return 1
    print("every goal met")
    return 0


def write_docs(docs, lines, where, times, sections):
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

%s

## How each figure is taken

- Simulation frame: `bench_frame` loads the shipped first arena through the real engine (logic,
  physics, navigation, contacts), places N cubes round the player, stops spawning, lets the crowd
  settle for 240 frames, then times frames with every cube chasing and the nearest attacking.
- Cost per cube: the 400-cube frame over four times the 100-cube frame, per pair of repetitions;
  beside it, the same ratio for `bench_nav`'s bare DetourCrowd (40 m floor, agents chasing one point),
  measured in the same run.
- Raw libraries: `BM_EnginePhysicalWork` runs PhysicsWorld and NavWorld through a scene (kinematic cubes
  as crowd agents chasing a rolling ball, contacts dispatched to behaviours); `BM_RawPhysicalWork` does
  the same on a bare Bullet world and a bare DetourCrowd with the same settings, in the same binary.
  The ball's spin is capped at 5 rad/s there (2.5 m/s on a circle of about 8 m): at the game's 25 rad/s
  it left the 40 m floor in the settling frames and the figure was taken without it. Both benchmarks
  refuse a figure unless the ball's centre stayed within 0.45–0.55 m of the floor and cubes touched
  it over the 600 timed frames; the ratio is of CPU time, as the machine is shared.
- Crowd cap: the crowd holds `nav::kMaxAgents` (%d) agents; an agent past it stands still, with a
  warning. The simulation rows give the agents in the crowd beside the cubes, and the worst-frame runs
  the most cubes the autoplay ever had in the crowd at once.
- Worst frames: `torus-arena --headless --autoplay --scene N --seconds %d --seed 1 --frame-times FILE`
  writes one line per frame: its wall and game-thread CPU time in `Engine::frame`, and what it did
  (cubes and other instances made, kills, bombs, deaths, a scene load). The percentile is the nearest
  rank over all the run's frames.
- Phone screen: the same frame as the render rows with the window at 2400×1080 (2.6 megapixels, 2.81
  times 1280×720); the glow passes' cost per megapixel is bloom on less bloom off over the pixels.
- Idle: the windowed program (offscreen driver) on a fresh data folder, driven by a script to the
  start screen, to the pause menu (the back key in a run) and to the death panel (a start health of
  3), then left alone; its CPU time (all threads, `/proc/PID/stat`) over six seconds of wall time.
  The three run side by side; each counts only its own process.
- Peer (`scripts/bench --peer`): `bench/peer/chase.gd` in `godot3-server`, see its section.
- Allocations: a replaced `operator new` counts every heap allocation across 600 steady frames.
- Autoplay: `torus-arena --headless --autoplay --scene 0 --seconds 120`: frames over wall time from
  its summary line; peak memory is the child's maximum resident set.
- Render: `bench_render` opens the real window (SDL offscreen driver, Mesa llvmpipe), 1280×720, with
  the renderer and UI of the desktop loop, 100 cubes, and times whole frames up to the buffer swap.
  It plays as a returning player with a run started: on a first start the settings canvas covers the
  whole arena, and the frame would time an opaque panel over a hidden scene.
- Restart: a scene reload requested as the death panel does, up to the first frame of the new scene.
- First frame: the program's own log line (window opened to first swap), `--frames 120`, a fresh data
  folder each run (a first start: the settings canvas). The launch row takes the same line's time of
  the first swap on the monotonic clock against the moment the bench started the process.
- Store: the game-thread time of one write between two of the writer thread's polls, and of the 26
  writes of a statistics save. A write is a map update and a push onto a queue with room reserved;
  it never wakes the writer (a system call), which looks for writes every 10 ms while the game writes
  and every 40 ms after 30 s without one.
- Store on disk: from a write, with nobody draining, until a second, read-only connection to the file
  (the way the next start reads it) sees it, looking every 100 us; a random pause before each write
  spreads the writes over the phases of the writer's polls. The second row waits 31 s first, past the
  store's linger, for a dozen stores at once. The row is the worst write; the note the median.

## Notes

- What the worst frames do: the first frame of a run (every component's first-frame call, the scene's
  downloads started: 0.7–1.1 ms of CPU), spawn ticks bringing 5 to 7 cubes at once (about 0.13 ms,
  0.3 ms before templates were prepared), and kills (the autoplay's tap, a raycast into the scene,
  the death's sound and drop instances, the statistics save: about 1.35 times the median frame, 1.6
  before). Kills (about 540 in a 600 s run) and spawn ticks (about 90) are 1.7 %% of all frames, so
  the 99th percentile was one of them; it now sits mostly on the autoplay's choice of a tap (below).
  `perf` with a probe on `Engine::frame`, each sample charged to its frame and kill frames set against
  quiet ones, found
  two walks over the whole scene that only events paid for: the autoplay gathered every object's
  buttons again whenever objects came or went (about 50 µs, now only the objects made since its last
  look), and a press looked for the UI element under the finger with two casts over every object's
  components (now one look at each component's registered type). Since then: a template is prepared
  once when it is first checked and every instance replays that (a spawn tick of 5 to 7 cubes went
  from about 290 to 125 µs), the main camera is kept until a camera comes, goes or is switched
  instead of a walk over the scene at every look (several a frame: 5–10 µs off every frame), the
  look for the element under a finger passes subtrees without a UiRect, and asking an object for a
  component learns once per pair of types whether one is the other instead of a cast that compares
  type names on every miss. The same probe then put most of the top 1 %% on the frame before a kill,
  where the autoplay chooses its tap (its looks under the finger for the nearest cubes and
  pick-ups), and on full gatherings of the buttons whenever the newest objects had gone (now only a
  new scene or the half-second rescan gathers them all). What a kill still adds is the pick's raycast
  with its refresh of every shape's bounds, the look under the finger and the statistics save (about
  10 µs each). The headless frame also carries the autoplay player (an engine system scanning
  the scene for cubes and pick-ups, about 4 %% of the run), which a player's frame does not. No run
  died, so no restart frame is among them (a restart's reload is the restart row above: about 10 ms
  with its first drawn frame, of which the navigation mesh is reused).
- Idle: a window that is free-running (no `--frames`, `--seconds` or `--record`) waits out the rest of
  1/60 s after each frame when the swap does not (the offscreen driver, Xvfb), and once a still screen
  (the start screen, the pause menu, the death panel once the game is frozen) has gone a second with
  no event, it runs game frames at 10 Hz and draws one every two seconds; any event draws at once.
  Drawing two a second cost 5–9 %% of a core here: llvmpipe wakes a thread per core for every drawn
  frame, and those threads were nearly all of it (the game thread 0.7–0.8 %%).
- The phone's screen: 2400×1080 has 2.81 times the pixels of 1280×720. On llvmpipe the frame cost
  grows less than the pixels, since the vertex work on the game thread does not grow with them; the
  glow passes, at a quarter of the window's size, cost per megapixel about what they cost at 1280×720.
- The machine is shared (its load average is printed above). llvmpipe spreads every pass over one
  thread per core and waits for all of them before the next pass, so on a busy machine a frame costs
  far more wall time than CPU time; the window figures are only comparable between runs at a similar
  load. `LP_NUM_THREADS=0` (one thread) gives a load-independent CPU cost.
- Under the SDL offscreen driver the window is an EGL pbuffer, whose swap does nothing. The window
  finishes each frame itself there: before that, llvmpipe never ran the queued frames and kept them
  all (583 MB resident after 4 s, growing by about 40 MB a second; steady since), and frame
  times counted only the queueing.
- Bloom draws the glow a second time at quarter size, blurs it there (two passes of five bilinear
  reads) and screens it over the window, which is never read back: no full-size glow target, no
  full-size copy of the scene, four passes in all. On desktop GL the quarter-size passes run after
  the window's scene: the first blur pass must wait until the glow pass is rasterised, and drawn
  first that wait idled the game thread, while after the scene llvmpipe's threads are still filling
  the window as the game thread sets up the glow. That costs less than the store and reload of the
  window it brings (100 cubes, bloom on, six interleaved runs at load 2.3: 20.0 ms median wall and
  8.5 ms game-thread CPU after the scene, 21.0 and 10.1 ms before it; 24.4 to 27.6 ms wall before
  either change). GL ES (tile-based phone GPUs, where a mid-frame store and reload of the window is
  what costs) keeps them first; the picture is the same to the byte either way (a test compares
  them). The glow pass also draws coarse shapes (the rounded cube as a box, round shapes at half the
  divisions): under a quarter-size texel and then blurred, the facets do not show (mean difference
  0.14/255), and the game thread saves about 1.5 ms of vertex work per frame at 100 cubes.
- Where a llvmpipe frame went (one thread, `LP_NUM_THREADS=0`, 100 cubes, bloom off, about 53 ms of
  CPU before the changes below): the cubes about 20 ms, the floor about 14 ms, sprites (labels, blob
  shadows) about 6 ms, the rest the clear and the HUD; bloom added about 35 ms. llvmpipe shades
  vertices, sets up and bins triangles on the calling thread, and only rasterises on its workers,
  so triangles cost wall time one by one: the rounded cube now has one grid step per 45° of edge
  (108 triangles, was 588), which strays from the arc by about a pixel at the sizes seen, and took
  the game thread's CPU per frame from about 14 ms to about 6.5 ms and the frame from about 22 ms to
  12 ms at the same load (the picture differs only along silhouettes).
- The window figures follow the machine's load more than the code: llvmpipe's threads wait on the
  busiest core of every pass, so on this machine, shared by several builds and test runs, the same
  build measured 18.8, 23.4 and 25.8 ms wall (bloom off, before the rounded cube was thinned) within
  ten minutes as the load went from 2.4 to 3.0 and 5.3, its game thread's CPU 11 to 15 ms throughout.
  Fewer threads do not help (`LP_NUM_THREADS` 2, 4 and 8 were slower at every load tried), so the
  bench keeps llvmpipe's default. Under Xvfb (GLX, `xvfb-run -a`) the same frames cost more, 26.7 and
  52.2 ms at load 8, as every frame is also copied to the X server.
- Two full runs of this suite on the same build, four minutes apart (load 4.8 and 2.4 at their
  starts, other engineers' builds and tests running meanwhile), disagreed on five goals: bloom on
  22.8 and 26.3 ms, restart 44.7 and 54.6 ms, first frame 336 and 342 ms, one preference write 0.46
  and 1.21 µs, headless autoplay 4437 and 5038 fps. Within a run the spread of one figure is as wide
  (a preference write 0.35–2.84 µs, autoplay 2252–5763 fps): on this shared machine a goal within
  about 20 %% of its measurement passes or fails with the neighbours' load, not with the code.
  The machine's own speed moves too, whatever its load: 25 back-to-back runs of the 12-cube frame
  of one binary at load 1 gave 84–208 µs (median 99), and two full runs at load 1.3 and 4.6 found
  every simulation frame (and bare DetourCrowd beside it) at twice its usual cost all through,
  0.20 ms for 12 cubes and 7.5 ms for 400, where a run five minutes later met them all.
  Between boots it moves further: this page's run, on a fresh boot the day after, found every CPU
  figure at about half the cost of the run committed before it (load 0.9: 0.73 ms for 100 cubes,
  3.85 ms for 400, 9190 fps headless, bloom on 23.8 ms, restart 28.2 ms, first frame 190 ms).
- Start-up (window open to first swap, fresh data folder, warm shader cache): SDL's window creation
  is 70–110 ms of it (EGL loading Mesa and LLVM: mostly the dynamic loader), the context 20–25 ms,
  the renderer 14 ms, the scene load 27 ms (the navigation mesh 13 ms of it), the first frame 35 ms
  and its swap 15–18 ms. The font atlas (about 30–45 ms: the shipped texts, three fonts, FreeType)
  and the sound synthesis (about 10 ms) now run on threads of their own while the window opens, which
  took the figure from 240–390 ms to 170–230 ms at load 2. Mesa's on-disk shader cache matters most:
  with it disabled (`MESA_SHADER_CACHE_DISABLE=true`, as on the very first start on a machine) the
  first frame takes 380–400 ms more, compiling the shaders.
- From the launch: the row "the same from the launch" adds what comes before the window opens,
  50–70 ms: the dynamic loader mapping and relocating the 108 shared libraries the Debian packages
  bring (`torus-arena --version` alone takes 40–50 ms, 40 %% of it in `do_lookup_x`), and opening the
  two stores (a new game-service file made its three tables in three transactions, each a sync of the
  file: 5–23 ms; one transaction now).
- Memory: ImGui copies font data it does not own, so the atlas held a copy of every face, the 6 MB
  Japanese one twice (regular and bold), beside the game's own copy: 13.7 MB at the peak in
  heaptrack. The fonts are now mapped read-only and handed to the atlas without a copy: the windowed
  peak fell from 146 MB to 126 MB. Of what is left, Mesa's LLVM library's mapped pages are 54 MB.
- Restart: a reload of the same arena finds the same walkables and obstacles, to the bit, and takes
  the navigation mesh built before instead of voxelising the arena again (13 ms); with the bloom
  order above, restart fell from 52–57 ms to 21–23 ms.
- The cost per cube grows from 100 to 400 cubes because the cubes gather round the player: the
  crowd gets denser with every cube, and DetourCrowd's neighbour grid (`dtProximityGrid::queryItems`)
  and velocity sampling (`dtObstacleAvoidanceQuery::processSample`) grow with the agents in range
  until their caps of 32 candidates and 6 neighbours are reached (38 %% of the 400-cube frame in
  `perf`). Bare DetourCrowd grows too (`bench_nav`, 40 m floor: 6.2 µs per agent at 100 agents,
  8.0 µs at 400, CPU time), so most of it is the library's price for a dense crowd; the rest is
  contacts, which also grow with the cubes packed round the ball. The goal is therefore linear
  growth, not flat: a quadratic cost (every cube against every cube) would give 4×, and the bar of 2×
  leaves room for the library's own growth, printed beside the figure from the same run.
""" % (REPS, where, "\n".join(lines), "\n\n".join(x for x in sections if x), CROWD_CAP, WORST_SECONDS)
    with open(os.path.join(docs, "performance.md"), "w") as f:
        f.write(page)


if __name__ == "__main__":
    sys.exit(main())
