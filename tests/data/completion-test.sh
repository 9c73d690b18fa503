#!/usr/bin/env bash
# Checks the bash completion: its syntax, then completions as bash asks for
# them, the device indices and names coming from the program itself.
# Usage: completion-test.sh COMPLETION-FILE PROGRAM
set -uo pipefail
completion=$1
program=$2

bash -n "$completion" || exit 1
source "$completion"

failures=0
# expect REPLIES WORD...: completes the last WORD of `brevanto WORD...`;
# REPLIES are the expected replies joined by "|".
expect() {
    local want=$1 got
    shift
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    _brevanto "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    got=$(IFS='|' && echo "${COMPREPLY[*]}")
    if [[ $got != "$want" ]]; then
        echo "FAIL: brevanto $* -> '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

expect "average" av
expect "--play" --p
expect "locate" --help lo
expect "--playback" sweep --pl
expect "--speed" locate --fast --sp
expect "0  (Virtual Loopback)|1  (Virtual Room Mic)" sweep --fast --recording ""
expect "1" sweep --fast --recording 1
expect "0" average --fast --playback ""
expect "'Virtual Loopback'|'Virtual Room Mic'" sweep --fast --recording Vir
expect "'Virtual Room Mic'" sweep --fast --recording "'virtual r"
expect "'Virtual Output'" record --fast --playback = V
expect "--json" devices --j
expect "noise" record --mode n
expect "sine|noise|pulses" record --mode = ""
expect "" record --seconds ""
expect "history" hi
expect "--sync" history --sy
expect "--store" report --sto
# --store's value is optional: an option may follow at once.
expect "--fast" report --store --fa
expect "--failed" history --csv --fa
expect "" history --since ""

((failures == 0)) && echo "completion: all cases pass"
exit $((failures > 0))
