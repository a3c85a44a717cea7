#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test program under Wine
# inside one Xvfb display with one wine server. Extra arguments go to ctest (e.g. -R Data).
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
TOP="$(cd "$HERE/.." && pwd)"
BUILD_DIR="${CALYXO_BUILD_DIR:-$TOP/build}"

bash "$HERE/setup.sh"
source "$HERE/wine-env.sh"
CALYXO_OWN_DISPLAY=1
trap calyxo_env_stop EXIT
calyxo_env_start

# Shader assembly runs under Wine during the build, so the environment comes first.
bash "$HERE/build.sh" x86_64 "$BUILD_DIR"

cd "$BUILD_DIR"
ctest --output-on-failure -j"${CALYXO_TEST_JOBS:-$(nproc)}" "$@"
