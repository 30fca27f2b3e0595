#!/usr/bin/env bash
# The real program measured from outside, on a virtual X server of its own (no window manager):
#   idle   - the home window left alone for 30 s: the share of one core its process used, from
#            the scheduler's own accounting (/proc/<pid>/task/*/schedstat), after the splash;
#   memory - the largest lesson (the fifteenth tile) opened with the keyboard and played, full
#            screen switched on and off ten times, then the program ended: its peak resident size
#            as /usr/bin/time -v reports it;
#   play   - the same lesson playing in its window for 30 s: the share of one core.
# Usage: bench/app/outside.sh PROGRAM [idle|memory|play]... (display :61 unless DISPLAY_NUMBER).
# Needs Xvfb, xdotool and GNU time (/usr/bin/time).
set -euo pipefail
program="$(realpath "$1")"
shift
display=":${DISPLAY_NUMBER:-61}"
work="$(mktemp -d /tmp/tovanel-outside-XXXXXX)"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Nanoseconds on a processor, summed over the process's threads (the scheduler's own account).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { print sum }'; }

# Starts the program under GNU time with a private temporary folder; sets pid to the program's.
start_program() {
    TMPDIR="$work" XDG_RUNTIME_DIR="" /usr/bin/time -v -o "$work/time.txt" "$program" \
        >"$work/out.log" 2>&1 &
    timer=$!
    pid=""
    for _ in $(seq 100); do
        pid="$(pgrep -P "$timer" || true)"
        [ -n "$pid" ] && break
        sleep 0.1
    done
    # The main window (1140 x 732) shows once the splash has gone.
    for _ in $(seq 200); do
        main="$(main_window)"
        [ -n "$main" ] && break
        sleep 0.1
    done
    sleep 2
}

# The program's visible window of the given width, if any.
visible_window() {
    local window WIDTH=""
    for window in $(xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        if [ "$WIDTH" = "$1" ]; then
            echo "$window"
            return
        fi
    done
}
main_window() { visible_window 1140; }

stop_program() {
    kill "$pid" 2>/dev/null || true
    wait "$timer" 2>/dev/null || true
    pid=""
}

# The share of one core the program uses over `seconds`.
cpu_share() {
    local seconds=$1 before after
    before="$(cpu_ns "$pid")"
    sleep "$seconds"
    after="$(cpu_ns "$pid")"
    awk -v t="$((after - before))" -v s="$seconds" 'BEGIN { printf "%.3f\n", 100 * t / 1e9 / s }'
}

# The fifteenth tile selected with the arrow keys (the first press selects the first tile) and
# played with Enter; the lesson's start button pressed.
open_largest_lesson() {
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    for _ in $(seq 15); do xdotool key --delay 80 Right; done
    xdotool key Return
    sleep 3
    local player X=0 Y=0 WIDTH=0 HEIGHT=0
    player="$(xdotool search --pid "$pid" --onlyvisible --name . | tail -1)"
    eval "$(xdotool getwindowgeometry --shell "$player")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 74 / 100)) click 1
    sleep 1
    if [ -n "${SHOT:-}" ]; then xwd -root -silent >"$SHOT"; fi
}

for what in "${@:-idle memory play}"; do
    for case_name in $what; do
        start_program
        case "$case_name" in
        idle)
            echo "idle home window: $(cpu_share 30) % of one core over 30 s"
            ;;
        play)
            open_largest_lesson
            echo "largest lesson playing: $(cpu_share 30) % of one core over 30 s"
            ;;
        memory)
            open_largest_lesson
            for _ in $(seq 20); do
                xdotool key Return
                sleep 1.5
            done
            sleep 5
            ;;
        esac
        stop_program
        if [ "$case_name" = memory ]; then
            echo "largest lesson, full screen ten times: peak RSS $(awk -F': ' \
                '/Maximum resident/ { printf "%.1f MiB", $2 / 1024 }' "$work/time.txt")"
        fi
    done
done
