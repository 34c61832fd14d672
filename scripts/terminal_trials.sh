#!/usr/bin/env bash
# Repeated trials of the terminal restoration on the real loopcheck in a
# tmux pane: after each way of ending (Esc to Exit, an error exit, Ctrl-C,
# SIGINT, SIGTERM, SIGHUP, and the fatal signals SIGSEGV and SIGABRT, each
# from the text menu and from the graphics screen of the Nyquist plot) the
# terminal must be as it was: the same stty modes, the main screen (not the
# alternate one), the cursor shown, plain colours, and the exit status of
# that ending.
#   scripts/terminal_trials.sh [N]     N trials of each ending (default 5)
# KORU_BIN_DIR names the folder of loopcheck (default build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
trials="${1:-5}"
bin="${KORU_BIN_DIR:-$root/build}"
loopcheck="$bin/loopcheck"
[ -x "$loopcheck" ] || { echo "terminal_trials: $loopcheck is not built" >&2; exit 1; }
command -v tmux >/dev/null || { echo "terminal_trials: tmux is not installed" >&2; exit 1; }

socket="koru-trials-$$"
work="$(mktemp -d)"
t() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { t kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

cp "$root"/examples/sallen_key/{CARD____.DAT,DATAFILE.DAT,MATRIX.DAT} "$work"/
t new-session -d -x 80 -y 25 -s trials "cd '$work' && env PS1='$ ' sh"
t set -g status off
t resize-window -t trials -x 80 -y 25
screen() { t capture-pane -p -t trials; }
wait_for() {  # text [tenths of seconds]
  local i
  for ((i = 0; i < ${2:-100}; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
type_line() { t send-keys -t trials -l "$1"; t send-keys -t trials Enter; }
wait_for '$' || { echo "terminal_trials: no shell in tmux" >&2; exit 1; }
type_line 'ulimit -c 0'
shell_pid=$(t display -p -t trials '#{pane_pid}')

# One trial: start loopcheck, bring it to `where` (menu or plot), end it
# the way `how` says, then check the terminal. Prints nothing on success.
trial() {
  local how="$1" where="$2" want="$3" env="${4:-}"
  cp "$root/examples/sallen_key/DATAFILE.DAT" "$work/DATAFILE.DAT"
  type_line "clear; stty -g > before; $env '$loopcheck'; echo EXIT=\$?; stty -g > after; cmp -s before after && echo MODES SAME; rm -f before after"
  wait_for "******  STABILITY  ******" || { echo "no main menu"; return; }
  if [ "$where" = plot ]; then
    t send-keys -t trials Enter                  # Nyquist - Plot: the form first
    wait_for "PARAMETERS  SELECTION" || { echo "no form"; return; }
    t send-keys -t trials Escape
    wait_for "NYQUIST PLOT" || { echo "no plot"; return; }
  fi
  local pid
  pid=$(pgrep -P "$shell_pid" -x loopcheck | head -1 || true)
  [ -n "$pid" ] || { echo "no loopcheck process"; return; }
  case "$how" in
    exit)   [ "$where" = plot ] && t send-keys -t trials Escape && wait_for "******  STABILITY  ******"
            t send-keys -t trials Escape ;;
    ctrl-c) t send-keys -t trials C-c ;;
    *)      kill "-$how" "$pid" ;;
  esac
  wait_for "MODES" 100 || wait_for "EXIT=" 10 || { echo "no end: $(screen | tail -3 | tr '\n' '|')"; return; }
  sleep 0.1
  local s coloured line
  s=$(screen)
  grep -qF "EXIT=$want" <<<"$s" || echo "status: $(grep -o 'EXIT=[0-9]*' <<<"$s" | tail -1), not $want"
  grep -qF "MODES SAME" <<<"$s" || echo "terminal modes changed"
  [ "$(t display -p -t trials '#{alternate_on}')" = 0 ] || echo "still on the alternate screen"
  [ "$(t display -p -t trials '#{cursor_flag}')" = 1 ] || echo "cursor hidden"
  coloured=$(t capture-pane -p -e -t trials)
  line=$(grep -F "EXIT=" <<<"$coloured" | tail -1)
  [[ "$line" != *$'\e['* ]] || echo "colours not reset"
}

# name | how | where | status | environment
endings=(
  "exit|exit|menu|0|"
  "exit-from-plot|exit|plot|0|"
  "error-exit|exit|menu|1|KORU_FAIL_WRITES=DATAFILE.DAT"
  "ctrl-c|ctrl-c|menu|130|"
  "ctrl-c-in-plot|ctrl-c|plot|130|"
  "sigint|INT|menu|130|"
  "sigterm|TERM|menu|130|"
  "sigterm-in-plot|TERM|plot|130|"
  "sighup|HUP|menu|130|"
  "sigsegv|SEGV|menu|139|"
  "sigsegv-in-plot|SEGV|plot|139|"
  "sigabrt|ABRT|menu|134|"
)
passed=0
failed=0
for e in "${endings[@]}"; do
  IFS='|' read -r name how where want env <<<"$e"
  ok=0
  for ((i = 1; i <= trials; i++)); do
    problems=$(trial "$how" "$where" "$want" "$env")
    if [ -z "$problems" ]; then
      ok=$((ok + 1)); passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "trial $name #$i: $problems"
    fi
  done
  printf 'terminal %-16s %d of %d restored\n' "$name" "$ok" "$trials"
done
# A dumb terminal (no cursor addressing): one line on standard error, exit
# status 1, the terminal as it was (modes, main screen, no escapes shown).
dumb() {
  type_line "clear; stty -g > before; TERM=dumb '$loopcheck' 2> err; echo EXIT=\$?; stty -g > after; cmp -s before after && echo MODES SAME; echo LINES=\$(wc -l < err); cat err; rm -f before after err; echo DUMB''DONE"
  wait_for "DUMBDONE" 100 || { echo "no end: $(screen | tail -3 | tr '\n' '|')"; return; }
  sleep 0.1
  local s
  s=$(screen)
  grep -qF "EXIT=1" <<<"$s" || echo "status: $(grep -o 'EXIT=[0-9]*' <<<"$s" | tail -1), not 1"
  grep -qF "MODES SAME" <<<"$s" || echo "terminal modes changed"
  grep -qF "LINES=1" <<<"$s" || echo "not one line: $(screen | tail -4 | tr '\n' '|')"
  grep -qF "address the cursor" <<<"$s" || echo "no reason given: $(screen | tail -3 | tr '\n' '|')"
  [ "$(t display -p -t trials '#{alternate_on}')" = 0 ] || echo "went to the alternate screen"
  [[ "$(t capture-pane -p -e -t trials)" != *$'\e['* ]] || echo "escapes reached the terminal"
}
problems=$(dumb)
if [ -z "$problems" ]; then
  passed=$((passed + 1)); echo "terminal dumb             refused in one line"
else
  failed=$((failed + 1)); echo "trial dumb: $problems"
fi
total=$((passed + failed))
echo "terminal trials: $passed of $total restored ($((100 * passed / total)) %)"
echo "terminal: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
