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
expect 'Virtual\ Loopback|Virtual\ Room\ Mic' sweep --fast --recording Vir
expect "'Virtual Room Mic'" sweep --fast --recording "'virtual r"
expect '"Virtual Room Mic"' sweep --fast --recording '"virtual r'
expect 'Virtual\ Output' record --fast --playback = V
expect "--json" devices --j
expect "--json|--json-file" report --js
expect "--json-file" report --json-
expect "noise" record --mode n
expect "sine|noise|pulses" record --mode = ""
expect "" record --seconds ""
expect "history" hi
expect "latency" lat
expect "--buffer-ms" latency --fast --bu
expect "--period-ms" report --pe
expect "--count" latency --co
expect "--rate" report --fast --ra
expect "s16|s24|s32|f32" report --format ""
expect "s24" report --rate 96000 --format s2
expect "--in-channels" report --in
expect "--out-channels" report --ou
expect "--rate" record --ra
expect "--in-channels" record --in
expect "" report --in-channels ""
expect "" latency --count ""
expect "--in-channels" latency --fast --in
expect "--out-channels" latency --ou
expect "compare" com
expect "--cal" sweep --ca
expect "--help|--html" compare --h
expect "--full-scale" report --fu
expect "--sync" history --sy
expect "--store" report --sto
# --store's value is optional: an option may follow at once.
expect "--fast" report --store --fa
expect "--failed" history --csv --fa
expect "" history --since ""

# Names as a sound server or an ALSA configuration may give them: two that
# differ in case alone, and a name and a PCM name holding quotes, $(...),
# backquotes and backslashes. Nothing a name holds may ever run.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
evil="Evil '\$(touch $work/ran1)' \"\`touch $work/ran2\`\" \\\\"
evil_pcm="bad'\$(touch $work/ran3)'x"
{
    echo '#!/usr/bin/env bash'
    printf 'printf "playback\\t0\\tPulseAudio Sound Server\\tyes\\tpulse\\n"\n'
    printf 'printf "playback\\t1\\t%%s\\tyes\\t%%s\\n" %q %q\n' "$evil" "$evil_pcm"
} >"$work/lister"
chmod +x "$work/lister"
program="$work/lister"
expect 'PulseAudio\ Sound\ Server' sweep --playback Pul
expect 'pulse' sweep --playback pul
# Alike only when case is ignored, and unlike where typed: shown, with an
# empty candidate that keeps bash from cutting the word back to what they
# share (a lone quote).
expect 'PulseAudio\ Sound\ Server|pulse|' sweep --playback PUL
expect "'PulseAudio Sound Server'|'pulse'|" sweep --playback "'PUL"
# Each quoting, read back by the shell, is the name itself.
for typed in Ev "'Ev" '"Ev' ba "'b" '"b'; do
    COMP_WORDS=("$program" sweep --playback "$typed")
    COMP_CWORD=3
    _brevanto "$program" "$typed" --playback
    want=$evil
    [[ ${typed#[\'\"]} == b* ]] && want=$evil_pcm
    words=()
    ((${#COMPREPLY[@]} == 1)) && eval "words=(${COMPREPLY[0]})"
    if ((${#words[@]} != 1)) || [[ ${words[0]} != "$want" ]]; then
        echo "FAIL: --playback $typed -> '${COMPREPLY[*]}' reads as ${#words[@]} word(s), not the name"
        failures=$((failures + 1))
    fi
done

# As typed at a terminal: TAB, then the line, or Enter and what the program
# receives.
typing() { printf 'brevanto sweep --playback %s\t%s\n' "$1" "$2"; }
{
    typing Pul 'line:brevanto sweep --playback PulseAudio\ Sound\ Server '
    typing PUL 'line:brevanto sweep --playback PUL'
    typing "'PUL" "line:brevanto sweep --playback 'PUL"
    typing Ev "value:$evil"
    typing "'Ev" "value:$evil"
    typing '"Ev' "value:$evil"
    typing ba "value:$evil_pcm"
} | python3 "$(dirname "$0")/completion-typing.py" "$completion" "$program" || failures=$((failures + 1))
for ran in ran1 ran2 ran3; do
    [[ -e $work/$ran ]] && { echo "FAIL: a device name ran a command ($ran)"; failures=$((failures + 1)); }
done

((failures == 0)) && echo "completion: all cases pass"
exit $((failures > 0))
