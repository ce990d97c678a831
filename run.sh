#!/usr/bin/env bash
# Installs missing packages, builds and runs the show. Arguments go to the
# show ("-w" switches to full screen, "--scale N" enlarges the window N times).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
install_missing
build_tree plain build
exec build/bin/orvalis "$@"
