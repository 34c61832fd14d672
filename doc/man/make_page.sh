#!/bin/sh
# make_page.sh SOURCE.scd OUT.gz: one man page, roff made by scdoc, gzipped
# without a time stamp (reproducible).
set -eu
scdoc < "$1" > "$2.roff"
gzip -9n < "$2.roff" > "$2"
rm -f "$2.roff"
