#!/usr/bin/env python3
# Soaks of the simulator, run by `./club soak`:
#   soak.py kill N BINARY CONTENT   N times: play on one profile, SIGKILL at a random moment,
#                                   then check the file and resume on it
#   soak.py long HOURS BINARY CONTENT  one run of HOURS game hours, every invariant checked
#                                   after every frame, peak memory at every game hour
# Exit 0 only when every round held. Uses the standard library alone.
import json, os, random, shutil, signal, sqlite3, subprocess, sys, tempfile, time


def stored(profile):
    """What the profile holds, read the way the sqlite3 shell would (read-only: a look must
    not checkpoint or change the file)."""
    db = sqlite3.connect("file:%s?mode=ro" % profile, uri=True)
    try:
        check = db.execute("PRAGMA integrity_check").fetchone()[0]
        prefs = dict(db.execute("select key, value from preferences"))
        save = dict(db.execute("select key, value from save"))
    finally:
        db.close()
    carried = save.get("Player_collectables")
    return {
        "integrity": check,
        "money": int(prefs.get("Money", 0)),
        # A built pad keeps an empty price list (what is left to pay).
        "pads_built": sum(1 for k, v in save.items() if k.endswith("requestedItems") and str(v).replace(" ", "") == "[]"),
        "carried": len(json.loads(carried)) if carried else 0,
        "upgrades": {k: v for k, v in save.items() if "upgrade" in k.lower() or "level" in k.lower()},
    }


def kill_soak(n, binary, content):
    rng = random.Random(int(os.environ.get("SOAK_SEED", "1")))
    work = tempfile.mkdtemp(prefix="nightclub-soak-")
    profile = os.path.join(work, "profile.db")
    failures = 0
    for i in range(1, n + 1):
        # Play long enough that only the kill ends it; the moment falls anywhere from the
        # content load to a few seconds of play (hundreds of frames and commits).
        run = subprocess.Popen([binary, "sim", "--content", content, "--save", profile, "--seed", str(i), "--minutes", "600"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.05, 2.5))
        run.send_signal(signal.SIGKILL)
        run.wait()
        problems = []
        before = None
        if os.path.exists(profile):
            try:
                before = stored(profile)
                if before["integrity"] != "ok":
                    problems.append("integrity check: " + before["integrity"])
            except sqlite3.Error as e:
                problems.append("cannot read the profile after the kill: %s" % e)
        # Resume: a few frames of the idle bot, every invariant checked after each frame.
        report = os.path.join(work, "resume.json")
        res = subprocess.run([binary, "sim", "--content", content, "--save", profile, "--seed", str(i), "--bot", "idle",
                              "--minutes", "0.002", "--check-every-frame", "--report", report],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if res.returncode != 0:
            problems.append("the resumed run exited %d: %s" % (res.returncode, res.stderr.strip().splitlines()[-1:] or ""))
        elif before is not None:
            r = json.load(open(report))
            start = r["start"]
            for key in ("money", "pads_built", "carried"):
                if start[key] != before[key]:
                    problems.append("%s: %s stored before the kill, %s after the resume" % (key, before[key], start[key]))
            if not r["invariants"]["ok"]:
                problems.append("invariants: " + "; ".join(r["invariants"]["violations"][:3]))
            after = stored(profile)
            if after["integrity"] != "ok":
                problems.append("integrity check after the resume: " + after["integrity"])
            if after["upgrades"] != before["upgrades"]:
                problems.append("upgrade and level keys changed across the resume")
            corrupt = [f for f in os.listdir(work) if ".corrupt-" in f]
            if corrupt:
                problems.append("the profile was moved aside: " + ", ".join(corrupt))
        if problems:
            failures += 1
            print("kill %d: FAILED: %s" % (i, "; ".join(problems)), flush=True)
        elif i % 10 == 0 or i == n or os.environ.get("SOAK_VERBOSE"):
            s = before or {"money": 0, "pads_built": 0, "carried": 0}
            print("kill %d: ok (money %d, pads %d, carried %d)" % (i, s["money"], s["pads_built"], s["carried"]), flush=True)
    print("soak kill: %d kills, %d failures%s" % (n, failures, " (profile in %s)" % work if failures else ""))
    if failures == 0:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if failures == 0 else 1


def long_soak(hours, binary, content):
    work = tempfile.mkdtemp(prefix="nightclub-soak-")
    report = os.path.join(work, "long.json")
    start = time.time()
    res = subprocess.run([binary, "sim", "--content", content, "--minutes", str(hours * 60), "--seed", "1",
                          "--check-every-frame", "--report", report], stderr=subprocess.PIPE, text=True)
    wall = time.time() - start
    if not os.path.exists(report):
        print("soak long: the run exited %d without a report: %s" % (res.returncode, res.stderr.strip()[-300:]))
        return 1
    r = json.load(open(report))
    rss = r.get("peak_rss_kb_by_game_hour", [])
    violations = r["invariants"]["violations"]
    first, last = (rss[0], rss[-1]) if rss else (0, 0)
    # Peak memory may settle during the first hour (pools fill, the mesh is rebuilt); after
    # that it must stay flat.
    grew = last > first * 1.05 + 2048
    print("soak long: %d game hours in %.0f s wall, %d frames, %d violations, peak RSS %d KB at 1 h and %d KB at %d h%s"
          % (hours, wall, r["frames"], len(violations), first, last, len(rss), ", MEMORY GREW" if grew else ""))
    print("soak long: peak RSS by game hour (KB): " + " ".join(str(x) for x in rss))
    for v in violations[:5]:
        print("  " + v)
    ok = res.returncode == 0 and not violations and len(rss) >= hours and not grew
    if ok:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    mode, count, binary, content = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    sys.exit(kill_soak(count, binary, content) if mode == "kill" else long_soak(count, binary, content))
