#!/usr/bin/env bash
# Runs a command with a temporary directory of its own (TEST_TMPDIR, TMPDIR), removed afterwards.
# CTest runs every unit test as a process of its own, several at once, and tests that name their
# files in the temporary directory would otherwise remove or overwrite each other's.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
TEST_TMPDIR=$dir/ TMPDIR=$dir "$@"
