#!/usr/bin/env bash
# Compiler launcher of the 32-bit check build: the check only has to show that every source
# compiles for 32-bit Windows (layouts, static asserts, warnings as errors), so the compiler stops
# after checking the file and generates no code. An empty object is left where the object would
# be, so that the next build counts the file as done until it or a header it reads changes (the
# dependency file is still written).
set -euo pipefail
out=
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out="$a"
  prev="$a"
done
"$@" -fsyntax-only
[ -n "$out" ] && : >"$out"
exit 0
