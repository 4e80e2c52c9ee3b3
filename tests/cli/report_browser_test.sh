#!/usr/bin/env bash
# The report page in a real browser: headless Chromium opens it from a file, runs its
# script, and must log nothing to its console; the page it built (its DOM) must hold every
# figure, and the step-through must have started. A screenshot is kept for a person to
# look at when TESSARIX_SCREENSHOT is set (a PNG path).
#
#   report_browser_test.sh PROGRAM
set -euo pipefail
program=$1
if ! command -v chromium >/dev/null 2>&1; then
  echo "SKIP: chromium is not installed here (scripts/deps.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --players 3 --strategy 500,1000,200,800,60,600 --games 300 --rotate --seed 1 -q \
  --hit-map --json "$work/run.json" --per-game "$work/pg.csv" >/dev/null
"$program" tournament --players 3 --games 600 --seed 3 -q --entry a=random \
  --entry b=100,0,0,0,0,0 --entry c=500,500,500,500,500,500 --json "$work/t.json" >/dev/null
"$program" match --players 3 --candidate 500,500,500,500,500,500 --baseline 100,0,0,0,0,0 \
  --sprt 0,0.05,0.05,0.05 --seed 4 -q --json "$work/m.json" >/dev/null
"$program" --players 4 --strategy 248,681,553,546,418,571 --games 4 --seed 3 -q \
  --record-game "$work/game.json" >/dev/null
"$program" report "$work/run.json" "$work/pg.csv" "$work/t.json" "$work/m.json" \
  "$work/game.json" --out "$work/page" >/dev/null

flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --enable-logging=stderr --v=0)
# Chromium's sandbox cannot start as root (containers, CI).
if [ "$(id -u)" -eq 0 ]; then flags+=(--no-sandbox); fi
page="file://$work/page/report.html"
timeout 120 chromium "${flags[@]}" --user-data-dir="$work/profile-dom" --dump-dom "$page" \
  >"$work/dom.html" 2>"$work/dom.err"
# The step-through as a reader uses it: to the first step, then two on.
steps=$(grep -o '<span class="at">step [0-9]* of [0-9]*' "$work/page/report.html" | grep -o '[0-9]*$')
sed 's|</body>|<script>var g = document.querySelector("figure[data-steps]"); g.querySelector("[data-go=first]").click(); g.querySelector("[data-go=next]").click(); g.querySelector("[data-go=next]").click();</script></body>|' \
  "$work/page/report.html" >"$work/page/clicked.html"
timeout 120 chromium "${flags[@]}" --user-data-dir="$work/profile-click" --dump-dom \
  "file://$work/page/clicked.html" >"$work/clicked.html" 2>"$work/clicked.err"
timeout 120 chromium "${flags[@]}" --user-data-dir="$work/profile-shot" --window-size=1100,2600 \
  --hide-scrollbars --screenshot="$work/shot.png" "$page" >/dev/null 2>"$work/shot.err"

failed=0
# The page logs nothing: any console line is an error of its script or a refused fetch.
if grep -h ':CONSOLE' "$work/dom.err" "$work/shot.err"; then
  echo "FAIL: the page wrote to the browser's console"
  failed=1
fi
for kind in points seats game-length ratings superiority match hits game; do
  if ! grep -q "<figure id=\"figure-[0-9]*-$kind\"" "$work/dom.html"; then
    echo "FAIL: no $kind figure in the page the browser built"
    failed=1
  fi
done
figures=$(grep -o '<figure id=' "$work/dom.html" | wc -l)
svgs=$(grep -o '<svg ' "$work/dom.html" | wc -l)
if [ "$figures" -ne "$svgs" ]; then
  echo "FAIL: $figures figures but $svgs drawings"
  failed=1
fi
if ! grep -q 'data-stepping="on"' "$work/dom.html"; then
  echo "FAIL: the step-through of the game did not start"
  failed=1
fi
if ! grep -q "<span class=\"at\">step 2 of $steps</span>" "$work/clicked.html" ||
   ! grep -q '<tr data-step="2" class="now">' "$work/clicked.html" ||
   ! grep -q "Step 2 of $steps, round" "$work/clicked.html"; then
  echo "FAIL: the buttons did not step the game to its second step"
  failed=1
fi
if grep -h ':CONSOLE' "$work/clicked.err"; then
  echo "FAIL: stepping wrote to the browser's console"
  failed=1
fi
if [ ! -s "$work/shot.png" ]; then
  echo "FAIL: no screenshot"
  failed=1
fi
if [ -n "${TESSARIX_SCREENSHOT:-}" ]; then cp "$work/shot.png" "$TESSARIX_SCREENSHOT"; fi
[ "$failed" -eq 0 ] && echo "the page renders: $figures figures, no console message"
exit "$failed"
