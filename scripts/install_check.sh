#!/usr/bin/env bash
# Checks KORU as a user gets it, outside the source and build trees:
#   1. `cmake --install` into a temporary DESTDIR; every installed program run
#      headless from an empty folder with a clean environment (a first run
#      makes the data folder from the installed examples); the Python module
#      imported from there by Debian's python3;
#   2. the man pages render without warnings; the bash completion loads and
#      completes options and koru-analyze's commands;
#   3. the Debian packages (scripts/package.sh, lintian without errors), koru
#      and koru-window, hold together what the install holds; their fields:
#      SDL2 is a dependency of koru-window alone, koru recommends it and
#      bash-completion, and no placeholder Homepage;
#   4. as root, when no koru package is installed: dpkg -i, a run from PATH,
#      the Python module imported by Debian's python3, dpkg --purge, and
#      nothing of the packages left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }

# 1. The install.
DESTDIR="$tmp/dest" cmake --install build --prefix /usr >/dev/null
bin="$tmp/dest/usr/bin"
programs=(koru tolscan loopcheck dualfn koru-import koru-print)
[ -x build/koru-analyze ] && programs+=(koru-analyze)
[ -x build/koru-design ] && programs+=(koru-design)
for p in "${programs[@]}"; do
  [ -x "$bin/$p" ] || fail "$p is not installed"
  [ -f "$tmp/dest/usr/share/man/man1/$p.1.gz" ] || fail "no man page for $p"
  [ -f "$tmp/dest/usr/share/bash-completion/completions/$p" ] || fail "no completion for $p"
done
mkdir -p "$tmp/home" "$tmp/empty"
run_in() {  # FOLDER COMMAND...: a program of the install there, with a clean environment
  local folder=$1
  shift
  (cd "$folder" && env -i HOME="$tmp/home" PATH="$bin:/usr/bin:/bin" LANG=C.UTF-8 "$@")
}
clean() { run_in "$tmp/empty" "$@"; }
for p in "${programs[@]}"; do
  clean "$p" --version | grep -q "5\." || fail "$p --version"
  clean "$p" --help >/dev/null || fail "$p --help"
done
for p in loopcheck tolscan dualfn; do
  clean "$p" --keys 'snap' --screen-text "$tmp/$p.txt" || fail "$p did not run in an empty folder"
  grep -q "Opened the data folder ~/koru" "$tmp/$p.txt" || fail "$p did not open the first-run data folder"
  rm -rf "$tmp/home/koru"
done
[ -z "$(ls -A "$tmp/empty")" ] || fail "a program wrote into the empty folder"
clean koru --keys '~Enter ~Enter snap Esc' --screen-text "$tmp/koru.txt" || fail "koru did not run"
grep -q "Video Card Selection" "$tmp/koru.txt" || fail "koru did not reach its menu"
# The installed examples import and print.
mkdir -p "$tmp/mine"
cp "$tmp/dest/usr/share/koru/examples/rc_ladder/rc_ladder.cir" "$tmp/mine/"
run_in "$tmp/mine" koru-import --output out rc_ladder.cir >/dev/null ||
  fail "koru-import of the installed rc_ladder example"
[ -f "$tmp/mine/DATAFILE.DAT" ] || fail "koru-import wrote no DATAFILE.DAT"

# The plugins are installed and found from the installed programs: a picture
# printer draws the list loopcheck prints.
for plugin in build/koru-*.so; do
  [ -f "$tmp/dest/usr/lib/koru/$(basename "$plugin")" ] || fail "the plugin $(basename "$plugin") is not installed"
done
mkdir -p "$tmp/print"
cp "$tmp/dest/usr/share/koru/examples/"*.DAT "$tmp/print/"
run_in "$tmp/print" loopcheck --keys 'Down Down Enter Esc Enter' --printer-png page >/dev/null 2>&1 || fail "installed loopcheck --printer-png did not run"
[ -f "$tmp/print/page-1.png" ] || fail "installed loopcheck --printer-png made no picture (koru-printout.so not loaded)"

# The Python module, where it is built: Debian's python3 imports it from
# the install and computes with it from a folder outside the trees.
python_check='import koru; c = koru.read_folder("examples/sallen_key"); names, S = c.sensitivity([1.0]); assert sorted(names) == ["C1", "C2", "R1", "R2"], names'
if [ -d build/python/koru ]; then
  module_dir="$tmp/dest/usr/lib/python3/dist-packages/koru"
  [ -f "$module_dir/__init__.py" ] && [ -f "$module_dir/__init__.pyi" ] && ls "$module_dir"/_koru.*.so >/dev/null 2>&1 ||
    fail "the Python module is not installed in /usr/lib/python3/dist-packages/koru"
  mkdir -p "$tmp/py/examples"
  cp -r "$tmp/dest/usr/share/koru/examples/sallen_key" "$tmp/py/examples/"
  run_in "$tmp/py" PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$tmp/dest/usr/lib/python3/dist-packages" /usr/bin/python3 -c "$python_check" ||
    fail "Debian's python3 did not import the installed module"
fi

# 2. Man pages and completion.
for p in "${programs[@]}"; do
  warnings=$(MANWIDTH=80 man --warnings -l "$tmp/dest/usr/share/man/man1/$p.1.gz" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man page of $p: $warnings"
done
completion="$tmp/dest/usr/share/bash-completion/completions/loopcheck"
words=$(bash --norc -c "source '$completion'; PATH='$bin':\$PATH
  COMP_WORDS=(loopcheck --scr); COMP_CWORD=1; _koru_complete; echo \${COMPREPLY[*]}")
[ "$words" = "--screen-png --screen-text" ] || fail "completion of loopcheck --scr gave '$words'"
words=$(bash --norc -c "source '$completion'; COMP_WORDS=(koru-analyze sens); COMP_CWORD=1; _koru_complete; echo \${COMPREPLY[*]}")
[ "$words" = "sensitivity" ] || fail "completion of koru-analyze sens gave '$words'"
if [ -x "$bin/koru-design" ]; then
  words=$(bash --norc -c "source '$completion'; COMP_WORDS=(koru-design --family ell); COMP_CWORD=2; _koru_complete; echo \${COMPREPLY[*]}")
  [ "$words" = "elliptic" ] || fail "completion of koru-design --family ell gave '$words'"
fi

# 3. The package holds what the install holds.
mapfile -t debs < <(./scripts/package.sh | grep '\.deb$')
deb=${debs[0]}
case $deb in */koru_*.deb) ;; *) fail "package.sh named '$deb' first, not the koru package" ;; esac
for d in "${debs[@]}"; do
  dpkg-deb -c "$d" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$'
done | sort -u > "$tmp/deb.txt"
field() { dpkg-deb -f "$1" "$2"; }
field "$deb" Depends | grep -q libsdl2 && fail "koru depends on SDL2: $(field "$deb" Depends)"
field "$deb" Recommends | grep -qw bash-completion || fail "koru does not recommend bash-completion"
[ -z "$(field "$deb" Homepage)" ] || fail "koru has a Homepage field: $(field "$deb" Homepage)"
if [ -f build/koru-window.so ]; then
  [ ${#debs[@]} -eq 2 ] || fail "no koru-window package beside koru: ${debs[*]}"
  window=${debs[1]}
  field "$deb" Recommends | grep -qw koru-window || fail "koru does not recommend koru-window"
  field "$window" Depends | grep -q libsdl2 || fail "koru-window does not depend on SDL2"
  field "$window" Depends | grep -q "koru (= $(field "$deb" Version))" ||
    fail "koru-window does not depend on its koru: $(field "$window" Depends)"
  dpkg-deb -c "$window" | grep -q '/usr/lib/koru/koru-window.so$' || fail "koru-window holds no koru-window.so"
  dpkg-deb -c "$deb" | grep -q 'koru-window.so' && fail "koru holds the window plugin"
  [ -z "$(field "$window" Homepage)" ] || fail "koru-window has a Homepage field"
fi
(cd "$tmp/dest" && find . -mindepth 1 | sed 's|^\./|/|' | sort) > "$tmp/install.txt"
diff <(grep -v '^/usr$\|^/usr/share$\|^/usr/share/doc$' "$tmp/install.txt") \
     <(grep -v '^/$\|^/usr$\|^/usr/share$\|^/usr/share/doc$' "$tmp/deb.txt") >/dev/null ||
  fail "the package and the install differ: $(diff "$tmp/install.txt" "$tmp/deb.txt" | head -5)"

# 4. Install, run and remove the package on this machine.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' koru 2>/dev/null | grep -q "ok installed"; then
  dpkg -i "${debs[@]}" >/dev/null
  files=$(dpkg -L koru; [ ${#debs[@]} -lt 2 ] || dpkg -L koru-window)
  out=$(cd "$tmp/empty" && env -i HOME="$tmp/home" PATH=/usr/bin:/bin loopcheck --version) || fail "installed loopcheck --version"
  echo "$out" | grep -q 5\. || fail "installed loopcheck --version said '$out'"
  (cd "$tmp/empty" && env -i HOME="$tmp/home" PATH=/usr/bin:/bin loopcheck --keys 'Down Enter snap' --screen-text "$tmp/pkg.txt") ||
    fail "installed loopcheck did not run"
  if [ -d build/python/koru ]; then
    (cd "$tmp/py" && env -i HOME="$tmp/home" PATH=/usr/bin:/bin PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$python_check") ||
      fail "Debian's python3 did not import the module of the installed package"
  fi
  [ ${#debs[@]} -lt 2 ] || dpkg --purge koru-window >/dev/null
  dpkg --purge koru >/dev/null
  left=""
  for f in $files; do
    case $f in /usr | /usr/bin | /usr/lib | /usr/lib/python3 | /usr/lib/python3/dist-packages | /usr/share | /usr/share/* ) [ -d "$f" ] && continue ;; esac
    [ -e "$f" ] && left="$left $f"
  done
  [ -z "$left" ] || fail "left behind after dpkg --purge:$left"
  echo "install_check: package installed, run and removed"
else
  echo "install_check: dpkg -i skipped (not root, or a koru package is installed)"
fi
echo "install_check: passed"
