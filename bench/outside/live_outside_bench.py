#!/usr/bin/env python3
"""The live player from outside: the real program on the simulated tuner,
headless, beside `ffmpeg -re -threads 1 -vf format=bgra -f null -` decoding
the same broadcast in the same run. Prints per build, in alternated rounds:
processor time per second of stream and its ratio to ffmpeg's, wake-ups per
second of each thread (by name), time and processor time from exec to the
first picture, and a channel change split into the tuner's lock wait, the
stream's settle wait, the audio fade and the rest. Beside both runs a peer that
only polls as the player must (a thread sleeping 10 ms at a time for the
capture, live only, and one for the demultiplexer): the player's time beyond that peer's is the
work beyond the prescribed polls, and is given against ffmpeg too.

  live_outside_bench.py [--seconds 60] [--rounds 1] [--load] [--no-change] [--file] BUILD [BUILD ...]

--load runs two busy processes per core beside every round. --file has the
player play the broadcast's recorded file instead of the tuner (no channel
change then), beside the same paced ffmpeg. Each build
gets a profile of its own in a scratch folder. The probe the player preloads is the
one beside this script."""
import argparse, os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "pelko_outside_probe.so")
POLL_PEER = os.path.join(HERE, "pelko_poll_peer")
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid, task=None):
    path = f"/proc/{pid}/task/{task}/stat" if task else f"/proc/{pid}/stat"
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def threads(pid):
    """tid -> (name, switches, processor seconds) of every thread of the process."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            switches = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            out[int(tid)] = ("ui" if int(tid) == pid else name, switches, cpu_seconds(pid, tid))
        except OSError:
            pass
    return out


def events(path):
    found = []
    try:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if parts:
                    found.append((parts[0], [int(p) for p in parts[1:]]))
    except OSError:
        pass
    return found


def wait_for(path, kind, after_count, patience):
    end = time.monotonic() + patience
    while time.monotonic() < end:
        hits = [e for e in events(path) if e[0] == kind]
        if len(hits) > after_count:
            return hits[after_count]
        time.sleep(0.05)
    return None


def prepare(build, scratch):
    home = os.path.join(scratch, "home")
    for sub in ("config", "data", "cache", "run"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "run"), 0o700)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/run", TZ="Asia/Tokyo",
               PELKO_DISPLAY="headless")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    binary = os.path.abspath(os.path.join(build, "bin"))
    env["PELKO_PROGRAM_DIR"] = binary
    subprocess.run([os.path.join(binary, "PelkoInstall"), binary], env=env, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    channels = open(os.path.join(build, "broadcast", "channels.ini")).read()
    region = re.search(r"^region=(\d+)", channels, re.M).group(1)
    subprocess.run([os.path.join(binary, "PelkoSampleProfile"), region], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    return env, binary


def has_open(pid, path):
    folder = f"/proc/{pid}/fd"
    for fd in os.listdir(folder):
        try:
            if os.readlink(os.path.join(folder, fd)) == os.path.realpath(path):
                return True
        except OSError:
            pass
    return False


def one_round(build, seconds, scratch, change=True, file_mode=False):
    env, binary = prepare(build, scratch)
    stream = os.path.join(build, "broadcast", "uhf27.ts")
    # The player opens recordings by their own name: the same stream as a .ksv.
    recording = os.path.join(scratch, "uhf27.ksv")
    if file_mode:
        shutil.copyfile(stream, recording)
    eventsPath = os.path.join(scratch, "events")
    fifo = os.path.join(scratch, "commands")
    for p in (eventsPath, fifo):
        if os.path.exists(p):
            os.remove(p)
    os.mkfifo(fifo)
    env = dict(env, LD_PRELOAD=PROBE, PELKO_OUTSIDE_EVENTS=eventsPath, PELKO_OUTSIDE_COMMANDS=fifo)
    ffmpeg = subprocess.Popen(["ffmpeg", "-v", "error", "-re", "-stream_loop", "-1", "-threads", "1", "-i", stream,
                               "-vf", "format=bgra", "-f", "null", "-"], stdin=subprocess.DEVNULL)
    # A file plays without the capture's poll.
    polls = subprocess.Popen([POLL_PEER] + (["1"] if file_mode else []), stdin=subprocess.DEVNULL)
    execAt = time.monotonic_ns()
    player = subprocess.Popen([os.path.join(binary, "Pelko")] + ([recording] if file_mode else []), env=env,
                              stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = {}
    try:
        first = wait_for(eventsPath, "picture", 0, 60)
        if first is None:
            raise RuntimeError("no picture within 60 s")
        result["first_picture_s"] = (first[1][0] - execAt) / 1e9
        result["first_picture_cpu_s"] = first[1][1] / 1e9
        if file_mode and not has_open(player.pid, recording):
            raise RuntimeError("the player's picture is not from the file named to it")
        time.sleep(3)  # past the start's fade-in and first fills
        t0 = time.monotonic()
        p0, f0, q0, th0 = cpu_seconds(player.pid), cpu_seconds(ffmpeg.pid), cpu_seconds(polls.pid), threads(player.pid)
        time.sleep(seconds)
        t1 = time.monotonic()
        p1, f1, q1, th1 = cpu_seconds(player.pid), cpu_seconds(ffmpeg.pid), cpu_seconds(polls.pid), threads(player.pid)
        span = t1 - t0
        # Both play at the stream's own pace.
        result["player_ms_per_s"] = (p1 - p0) / span * 1000
        result["ffmpeg_ms_per_s"] = (f1 - f0) / span * 1000
        result["polls_ms_per_s"] = (q1 - q0) / span * 1000
        result["wakeups"] = sorted(((name, (sw - th0[tid][1]) / span, (cpu - th0[tid][2]) / span * 1000)
                                    for tid, (name, sw, cpu) in th1.items() if tid in th0 and name != "bench probe"),
                                   key=lambda x: -x[1])
        # A channel change to another station of the sample broadcast
        # (UHF25, third in the Tokyo list), then back to UHF27, the first.
        changes = []
        for index in (2, 0) if change and not file_mode else ():
            before = len([e for e in events(eventsPath) if e[0] == "picture"])
            with open(fifo, "w") as f:
                f.write(f"change {index}\n")
            shown = wait_for(eventsPath, "picture", before, 30)
            if shown is None:
                break
            ev = events(eventsPath)
            command = [e for e in ev if e[0] == "command"][-1][1][0]
            end = shown[1][0]
            locks = [e[1] for e in ev if e[0] == "lock" and e[1][0] >= command and e[1][1] <= end]
            lock = sum(b - a for a, b in locks)
            # The fade-out runs before the old graph goes: its steps before the tune.
            tuneAt = locks[0][0] if locks else end
            fade = sum(e[1][1] - e[1][0] for e in ev if e[0] == "fade" and e[1][0] >= command and e[1][1] <= tuneAt)
            streams = [e[1][0] for e in ev if e[0] == "stream" and command <= e[1][0] <= end]
            reads = [e[1][0] for e in ev if e[0] == "read" and command <= e[1][0] <= end]
            settle = (reads[-1] - streams[-1]) if streams and reads and reads[-1] >= streams[-1] else 0
            total = end - command
            changes.append(dict(total=total / 1e9, lock=lock / 1e9, settle=settle / 1e9, fade=fade / 1e9,
                                rest=(total - lock - settle - fade) / 1e9))
            time.sleep(3)
        result["changes"] = changes
    finally:
        for process in (player, ffmpeg, polls):
            process.send_signal(signal.SIGINT)
        for process in (player, ffmpeg, polls):
            try:
                process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                process.kill()
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--load", action="store_true")
    parser.add_argument("--no-change", action="store_true", help="leave out the channel changes")
    parser.add_argument("--file", action="store_true", help="play the recorded file, not the tuner")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    busy = []
    if args.load:
        for _ in range(2 * len(os.sched_getaffinity(0))):  # two per core this run may use
            busy.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))
    try:
        results = {b: [] for b in args.builds}
        for r in range(args.rounds):
            for build in args.builds if r % 2 == 0 else reversed(args.builds):
                scratch = tempfile.mkdtemp(prefix="pelko-outside-")
                load = os.getloadavg()
                res = one_round(build, args.seconds, scratch, not args.no_change, args.file)
                res["load"] = load
                results[build].append(res)
                if not os.environ.get("PELKO_KEEP_SCRATCH"): shutil.rmtree(scratch, ignore_errors=True)
                print_round(build, r, res)
        print("\nsummary (medians), " + ("file playback" if args.file else "live") +
              (", two busy processes per core beside" if args.load else ""))
        for build, rounds in results.items():
            med = lambda key: statistics.median(x[key] for x in rounds)
            print(f"  {build}: player {med('player_ms_per_s'):.1f} ms/s, ffmpeg {med('ffmpeg_ms_per_s'):.1f} ms/s, "
                  f"ratio {statistics.median(x['player_ms_per_s'] / x['ffmpeg_ms_per_s'] for x in rounds):.2f}; "
                  f"the polls alone {med('polls_ms_per_s'):.1f} ms/s, beyond them ratio "
                  f"{statistics.median(beyond(x) for x in rounds):.2f}; "
                  f"first picture {med('first_picture_s'):.2f} s, cpu by then {med('first_picture_cpu_s') * 1000:.0f} ms")
    finally:
        for b in busy:
            b.kill()


def beyond(res):
    """The player's time beyond the prescribed polls, against ffmpeg's."""
    return (res["player_ms_per_s"] - res["polls_ms_per_s"]) / res["ffmpeg_ms_per_s"]


def print_round(build, r, res):
    l1, l5, l15 = res["load"]
    print(f"\n== {build} round {r + 1} (load average {l1:.2f} {l5:.2f} {l15:.2f})")
    print(f"  processor time per second of stream: player {res['player_ms_per_s']:.1f} ms, "
          f"ffmpeg {res['ffmpeg_ms_per_s']:.1f} ms, ratio {res['player_ms_per_s'] / res['ffmpeg_ms_per_s']:.2f}")
    print(f"  the prescribed 10 ms polls alone: {res['polls_ms_per_s']:.1f} ms; the player beyond them "
          f"{res['player_ms_per_s'] - res['polls_ms_per_s']:.1f} ms, ratio {beyond(res):.2f}")
    print(f"  exec to first picture: {res['first_picture_s'] * 1000:.0f} ms, "
          f"processor time by then {res['first_picture_cpu_s'] * 1000:.0f} ms")
    print("  per thread, wake-ups per second / processor ms per second: " +
          ", ".join(f"{name} {rate:.1f}/{cpu:.1f}" for name, rate, cpu in res["wakeups"] if rate >= 0.05 or cpu > 0) +
          f" (total {sum(rate for _, rate, _ in res['wakeups']):.0f} wake-ups/s; threads at 0: " +
          ", ".join(name for name, rate, cpu in res["wakeups"] if rate < 0.05 and cpu == 0) + ")")
    for c in res.get("changes", []):
        print(f"  channel change {c['total'] * 1000:.0f} ms: lock {c['lock'] * 1000:.0f}, settle "
              f"{c['settle'] * 1000:.0f}, fade {c['fade'] * 1000:.0f}, rest {c['rest'] * 1000:.0f}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
