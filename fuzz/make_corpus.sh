#!/usr/bin/env bash
# Makes the seed corpora of fuzz/corpus/ from the project's own examples
# (and two printouts of the real programs, for the ESC/P target). Run it
# again when the examples change; the seeds are kept in git.
#   fuzz/make_corpus.sh [BUILD-DIR]     default build/ (the programs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
corpus="$root/fuzz/corpus"
ex="$root/examples"
rm -rf "$corpus"
mkdir -p "$corpus"/{network_function,settings,circuit_matrix,tolscan_files,loop_and_complement,title_picture,key_script,terminal_input,netlist,escp,drive_map,tolerance_rules,typed_function}

folders=("$ex")
for d in "$ex"/*/; do folders+=("${d%/}"); done
for d in "${folders[@]}"; do
  name=$(basename "$d")
  [ -f "$d/DATAFILE.DAT" ] && cp "$d/DATAFILE.DAT" "$corpus/network_function/$name" \
    && cp "$d/DATAFILE.DAT" "$corpus/loop_and_complement/$name"
  [ -f "$d/CARD____.DAT" ] && cp "$d/CARD____.DAT" "$corpus/settings/$name"
  [ -f "$d/MATRIX.DAT" ] && { printf '\x04'; cat "$d/MATRIX.DAT"; } >"$corpus/circuit_matrix/$name"
  if [ -f "$d/DATAFILE.DAT" ] && [ -f "$d/MATRIX.DAT" ]; then
    { cat "$d/DATAFILE.DAT"; printf '\n=====\n'; cat "$d/MATRIX.DAT"; } >"$corpus/tolscan_files/$name"
  fi
  for c in "$d"/*.cir; do [ -f "$c" ] && { printf '\x13'; cat "$c"; } >"$corpus/netlist/$(basename "$c")"; done
  for a in "$d"/*_AC; do [ -f "$a" ] && cp "$a" "$corpus/network_function/$(basename "$a")"; done
  for s in "$d"/*.SNS; do [ -f "$s" ] && { printf '\x05'; cat "$s"; } >"$corpus/circuit_matrix/$(basename "$s")"; done
done
if [ -f "$ex/sallen_key/SK2_AC" ]; then
  { cat "$ex/sallen_key/SK2_AC"; printf '\n=====\n'; cat "$ex/sallen_key/SK2.SNS"; } >"$corpus/tolscan_files/SK2"
fi
cp "$ex/KORU.PCW" "$corpus/title_picture/KORU.PCW"
printf '11,1,2.4,"C:\\WORK\\"\r\n' >"$corpus/settings/vga_path"
printf 'C=/tmp/data\r\nA: = floppy\n# comment\n; other\n\nd=relative/folder\n' >"$corpus/drive_map/map"

# Key scripts as the tests and the README write them.
printf '%s' 'Down Enter snap Esc Esc' >"$corpus/key_script/readme"
printf '%s' 'Down Down Down Enter Enter Enter "0.1" Enter "100" Enter "10" Enter ~Esc Up PgUp PgDn F1 F2 F10 Home End Ins Del Backspace Tab Space "a\"b\\c" snap' >"$corpus/key_script/all_keys"
printf '%s\n%s\n' 'Enter  "x" ~"y"' 'esc f2 pgdn' >"$corpus/key_script/lines"

# Terminal input: a length byte (bytes in the low 4 bits, a pause in the high
# 4 bits) before each piece.
{ printf '\x03\x1b[A'; printf '\x03\x1bOP'; printf '\x04\x1b[5~'; printf '\xf1\x1b'; printf '\x02\r\n';
  printf '\x06\x1b[1;5C'; printf '\x03\xe2\x94\x80'; printf '\x05\x1b[[Ax'; printf '\x017f'; } >"$corpus/terminal_input/keys"
{ printf '\x01\x1b'; printf '\x01['; printf '\x011'; printf '\x011'; printf '\x01~'; printf '\xf0'; } >"$corpus/terminal_input/split"

# Printouts of the real programs.
if [ -x "$build/loopcheck" ] && [ -x "$build/tolscan" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cp "$ex"/sallen_key/* "$tmp"/
  # The key scripts of tests/tools/printout_golden_test.cpp.
  (cd "$tmp" && "$build/loopcheck" --keys 'Down Down Down Enter Enter Enter "0.1" Enter "100" Enter "10"
     Enter Enter Enter Esc Up Enter Space Up Up Enter Down Down Down Down Down Down Down Enter Space' \
     --printer loopcheck.prn >/dev/null 2>&1 || true)
  (cd "$tmp" && "$build/tolscan" --keys 'Down Down Enter Down Enter Down Down Down Enter Esc Space
     Up Up Up Enter "P" Space Esc Esc Up Enter Down Enter Space' --printer tolscan.prn >/dev/null 2>&1 || true)
  # The first 8 KB: the fuzzer reads no more of an input (-max_len).
  for f in "$tmp"/*.prn; do [ -s "$f" ] && head -c 8192 "$f" >"$corpus/escp/$(basename "$f" .prn)"; done
fi
printf 'KORU\r\n\x1bA\x08\x1b*\x05\x04\x00\x81\x42\x24\x18\x0c\x1b3\x18\x1bJ\x10x\x1b(^\x02\x00\x18\x19\x1bI\x01\x03\x1b@\x1b^\x00\x01\x00\xff\x80\x0c' \
  >"$corpus/escp/commands"
# Tolerance lists (first byte even) and files (odd).
printf '\x00R=1%%,C=5%%,L=2%%,R1=0.1%%' >"$corpus/tolerance_rules/list"
printf '\x00r=1 %% ; c1 = 0.02' >"$corpus/tolerance_rules/list_blanks"
printf '\x01* parts\r\nR1, 1%%\r\nC=5%%\r\n# comment\r\nL1 0.02\r\n' >"$corpus/tolerance_rules/file"
# Typed functions: the first byte picks the form (0 expression, 1
# coefficients, 2 roots), as in fuzz/typed_function_fuzz.cpp.
printf '\x00%s' '2/(s*(s+1)*(s+2))' >"$corpus/typed_function/loop"
printf '\x08%s' '100*(s+1)^2/((s+0.1)^3*(s+10))' >"$corpus/typed_function/lead"
printf '\x00%s' '(s^2+9)/(s^3+2*s^2+2*s+1) - 3/(s+4)^-2' >"$corpus/typed_function/notch"
printf '\x01%s' '1 3 2 0' >"$corpus/typed_function/coefficients"
printf '\x02%s' '-1+2j -1-2j 0 j -j' >"$corpus/typed_function/roots"
# Depth: nesting past the parsers' limit within the fuzzers' 8 KB (-max_len),
# and an error inside a subcircuit (its caret line and its instance).
deep_parens() { printf "%${1}s" | tr ' ' '('; printf '%s' "$2"; printf "%${1}s" | tr ' ' ')'; }
printf '\x00%s' "$(deep_parens 300 s)" >"$corpus/typed_function/deep_parentheses"
printf '\x00%ss' "$(printf '%400s' | tr ' ' '-')" >"$corpus/typed_function/deep_signs"
{ printf '\x13deep\nV1 in 0 AC 1\nR1 in out {%s}\n' "$(deep_parens 300 1k)"
  printf '.param m={%s1k}\nC1 out 0 {1u*m/m}\n.end\n' "$(printf '%400s' | tr ' ' '-')"; } >"$corpus/netlist/deep_nesting.cir"
printf '\x13sub\n.subckt half a b\nR1 a b {rz}\n.ends\nV1 in 0 AC 1\nX1 in out half\nC1 out 0 1u\n.end\n' \
  >"$corpus/netlist/subcircuit_error.cir"
echo "seeds: $(find "$corpus" -type f | wc -l) files in $corpus"
