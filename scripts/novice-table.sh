#!/usr/bin/env bash
# Builds the game, lets the novice bot play every story level from a store at
# that level with several seeds (headless, in parallel) and prints a table of
# wins and game times. Usage: scripts/novice-table.sh [SEEDS] [LEVELS]
#   SEEDS   how many seeds, 1..N (default 5)
#   LEVELS  which levels, as a comma list (default 0-14)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh >/dev/null
exec python3 - "${BUILD_DIR:-build}/burrowtide" "${1:-5}" "${2:-$(seq -s, 0 14)}" "${JOBS:-$(nproc)}" <<'PY'
import concurrent.futures, os, re, sqlite3, statistics, subprocess, sys, tempfile

game, seeds, levels, jobs = sys.argv[1], int(sys.argv[2]), [int(x) for x in sys.argv[3].split(",")], int(sys.argv[4])

def play(level, seed):
    with tempfile.TemporaryDirectory(prefix="bt-novice-") as d:
        db = sqlite3.connect(os.path.join(d, "prefs.sqlite3"))
        db.execute("create table prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
        db.execute("insert into prefs values('Level', ?)", (level,))
        db.commit()
        db.close()
        run = subprocess.run([game, "--headless", "--autoplay", "--bot", "novice", "--seed", str(seed),
                              "--scene", "MainScene", "--data-dir", d, "--seconds", "400"],
                             capture_output=True, text=True)
        said = [l for l in (run.stdout + run.stderr).splitlines() if "bot: level" in l or "bot: the" in l]
        m = re.search(r"after ([0-9.]+) s", said[-1]) if said else None
        return level, seed, run.returncode == 0, float(m.group(1)) if m else None, said[-1] if said else "no result"

with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    runs = list(pool.map(lambda ls: play(*ls), [(l, s) for l in levels for s in range(1, seeds + 1)]))

print(f"{'level':>5} {'won':>7}  {'median s':>8}  times by seed (s; - lost)")
for level in levels:
    mine = [r for r in runs if r[0] == level]
    won = [r for r in mine if r[2]]
    times = " ".join(f"{r[3]:.0f}" if r[2] else "-" for r in mine)
    median = f"{statistics.median(r[3] for r in won):.0f}" if won else "-"
    print(f"{level:>5} {len(won):>3}/{len(mine):<3}  {median:>8}  {times}")
lost = [r for r in runs if not r[2]]
for r in lost:
    print(f"level {r[0]} seed {r[1]}: {r[4]}")
sys.exit(1 if lost else 0)
PY
