#!/bin/sh
# Puts the four KORU programs into this user's desktop menu.
#
#   tools/desktop/install.sh [DATA_FOLDER]
#
# The entries start the programs of build/ (or of $KORU_BIN_DIR) in their
# window, in DATA_FOLDER (default ~/koru), where they find CARD____.DAT,
# DATAFILE.DAT and the other data files. A folder that does not exist yet is
# made as a copy of examples/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
bin=${KORU_BIN_DIR:-$top/build}
data=${1:-$HOME/koru}
for program in koru tolscan loopcheck dualfn; do
  if [ ! -x "$bin/$program" ]; then
    echo "install.sh: $bin/$program is not built (scripts/setup.sh builds it)" >&2
    exit 1
  fi
done
bin=$(cd "$bin" && pwd)
# Characters that the entry's Exec line or the substitution would change.
case "$bin$data" in
  *[\"\`\$\\%\&\|]*)
    echo "install.sh: the folder names may not hold any of \" \` \$ \\ % & |" >&2
    exit 1 ;;
esac
if [ ! -e "$data" ]; then
  mkdir -p "$data"
  cp -R "$top/examples/." "$data/"
  echo "made the data folder $data from examples/"
fi
data=$(cd "$data" && pwd)
icons=${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable/apps
mkdir -p "$icons"
cp "$top/packaging/icons/koru.svg" "$icons/koru.svg"
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$apps"
for entry in "$here"/*.desktop; do
  name=koru-$(basename "$entry")
  [ "$name" = koru-koru.desktop ] && name=koru.desktop
  sed -e "s|@BIN_DIR@|$bin|g" -e "s|@DATA_DIR@|$data|g" "$entry" > "$apps/$name.tmp"
  mv "$apps/$name.tmp" "$apps/$name"
  echo "installed $apps/$name"
done
