#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two stations deciding at the same instant on a share without byte-range
# locks: pairs of real station processes under the lock-refusing shim
# (tests/helpers/no_file_locks.cpp), network setting on and off, each on a
# quick share and on one taking 20 ms for every record read or written. Prints
# for each case how many pairs came up with two editors (and with none); the
# unit test of the same name runs a few pairs of each. Not a test: it prints
# the figures (and exits non-zero when a pair had two editors or none).
#   bench/editor_race.sh [BUILD_DIR] [PAIRS]     # defaults: build, 200
set -euo pipefail
build=${1:-build}
pairs=${2:-200}
export VANTREL_RACE_PAIRS=$pairs
exec "$build/unit_tests" --gtest_filter='StationProcesses.WithoutFileLocksTwoStationsDecidingAtOnceNeverBothEdit' \
  --gtest_brief=1
