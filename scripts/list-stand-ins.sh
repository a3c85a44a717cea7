#!/usr/bin/env bash
# Lists every placeholder of the program: each CALYXO_STAND_IN("...") call in the sources, as
# file:line and the text it announces.
set -euo pipefail
TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$TOP"
echo "Placeholders (CALYXO_STAND_IN):"
{ grep -rn --include='*.cpp' --include='*.h' --exclude=StandIn.h 'CALYXO_STAND_IN("' Client Launcher Platform Shared tools || true; } |
  sed -E 's/^([^:]+:[0-9]+):.*CALYXO_STAND_IN\("(([^"\\]|\\.)*)"\).*$/  \1  \2/' | sort -t: -k1,1 -k2,2n
