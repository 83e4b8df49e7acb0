#!/bin/sh
# Runs one test process with HOME, XDG_CONFIG_HOME and TMPDIR in a fresh temporary folder, so no
# test touches the real user's files, and removes the folder afterwards. A JUCE assertion printed
# by the process fails the run even when the test itself passed, except those named (as FILE:LINE,
# separated by blanks) in ORVALLE_ALLOWED_ASSERTIONS: known assertions inside JUCE itself that a
# test cannot avoid, each explained where the test sets it.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/orvalle-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/home/.config" "$scratch/tmp"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" TMPDIR="$scratch/tmp"

# The output is passed on as it comes (a long run, such as a fuzzer's, shows its progress while
# it runs) and kept to be searched once the process has ended.
{ "$@" 2>&1; echo $? > "$scratch/status"; } | tee "$scratch/output.log"
status=$(cat "$scratch/status")

assertions=$(grep "JUCE Assertion failure" "$scratch/output.log")

for allowed in ${ORVALLE_ALLOWED_ASSERTIONS:-}; do
    assertions=$(printf '%s\n' "$assertions" | grep -v -F "JUCE Assertion failure in $allowed")
done

if [ -n "$assertions" ]; then
    echo "run-isolated: a JUCE assertion failed during the run"
    status=1
fi

exit $status
