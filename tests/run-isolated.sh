#!/bin/sh
# Runs one test process with HOME, XDG_CONFIG_HOME and TMPDIR in a fresh temporary folder, so no
# test touches the real user's files, and removes the folder afterwards. A JUCE assertion printed
# by the process fails the run even when the test itself passed.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvalle-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/home/.config" "$scratch/tmp"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" TMPDIR="$scratch/tmp"

"$@" > "$scratch/output.log" 2>&1
status=$?
cat "$scratch/output.log"

if grep -q "JUCE Assertion failure" "$scratch/output.log"; then
    echo "run-isolated: a JUCE assertion failed during the run"
    status=1
fi

exit $status
