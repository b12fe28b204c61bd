#!/bin/sh
# Stands in for the outside listing tool in the tests.
#   STUB_ARGS          file that gets the argument vector, one argument a line
#   STUB_GATE          a FIFO: the stub waits for a line on it before it prints anything
#   STUB_SILENT        when set, nothing is printed
#   STUB_STDERR_SPEW   one line of that many "x" on the error output
#   STUB_STDERR_LINES  that many lines "complaint 1", "complaint 2", ... on the error output
#   STUB_STDERR        one more line on the error output
#   STUB_CRASH         when set, the stub ends by a signal instead of exiting
#   STUB_EXIT          the exit code (0 when unset)
if [ -n "$STUB_ARGS" ]; then
    : > "$STUB_ARGS"
    for a in "$@"; do
        printf '%s\n' "$a" >> "$STUB_ARGS"
    done
fi
if [ -n "$STUB_GATE" ]; then
    read -r _ < "$STUB_GATE"
fi
if [ -z "$STUB_SILENT" ]; then
    printf '%s\n' "Descrivo stub listing" "----------" "Locations: 1" "0 A small room."
fi
if [ -n "$STUB_STDERR_SPEW" ]; then
    head -c "$STUB_STDERR_SPEW" /dev/zero | tr '\0' x >&2
    echo >&2
fi
if [ -n "$STUB_STDERR_LINES" ]; then
    i=1
    while [ "$i" -le "$STUB_STDERR_LINES" ]; do
        printf 'complaint %d\n' "$i" >&2
        i=$((i + 1))
    done
fi
if [ -n "$STUB_STDERR" ]; then
    printf '%s\n' "$STUB_STDERR" >&2
fi
if [ -n "$STUB_CRASH" ]; then
    kill -KILL $$
fi
exit "${STUB_EXIT:-0}"
