#!/bin/sh
# Stands in for the outside listing tool in the tests.
#   STUB_ARGS    file that gets the argument vector, one argument a line
#   STUB_GATE    a FIFO: the stub waits for a line on it before it prints anything
#   STUB_SILENT  when set, nothing is printed
#   STUB_CRASH   when set, the stub ends by a signal instead of exiting
#   STUB_EXIT    the exit code (0 when unset)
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
if [ -n "$STUB_CRASH" ]; then
    kill -KILL $$
fi
exit "${STUB_EXIT:-0}"
