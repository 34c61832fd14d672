#!/bin/sh
# make_page.sh SOURCE.scd OUT.gz [SECTION.scd]: one man page, roff made by
# scdoc, gzipped without a time stamp (reproducible). SECTION, a part made
# at build time, takes the place of the line %%COMMANDS%%.
set -eu
if [ $# -ge 3 ]; then
  sed -e "/^%%COMMANDS%%\$/{r $3" -e 'd}' "$1" | scdoc > "$2.roff"
else
  scdoc < "$1" > "$2.roff"
fi
gzip -9n < "$2.roff" > "$2"
rm -f "$2.roff"
