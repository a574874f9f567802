#!/usr/bin/env bash
# The firmware builds' checks of a shipped module (check_shipped_module in
# firmware-builds/common.sh) on fixtures made from MODULE, the module as
# linked: stripped as OpenWrt strips it, with no section headers, the good
# copy must pass, and each damaged copy must fail with its own complaint.
# ISA is the module's, as readelf -A names it; fixtures go to WORK.
# Usage: check_shipped_fixtures.sh READELF MODULE ISA WORK
# shellcheck disable=SC2317 # the damages are called by their names in the table
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 READELF MODULE ISA WORK" >&2; exit 2; }
readelf=$1 module=$2 isa=$3 work=$4
firmware_builds=$(cd "$(dirname "$0")/../../firmware-builds" && pwd)
# shellcheck source=firmware-builds/common.sh
source "$firmware_builds/common.sh"

# Big-endian 32-bit words of FILE from OFFSET on, COUNT of them, in hex.
words() {
    od -An -v -tx4 --endian=big -j "$2" -N "$((4 * $3))" "$1" | tr -s ' \n' '\n' | sed '/^$/d'
}
# Writes the bytes given in hex at OFFSET of FILE.
poke() {
    local file=$1 offset=$2 byte
    shift 2
    for byte; do
        printf '%b' "\\x$byte"
    done | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
# The file offset of the segment of TYPE (as readelf -l names it), or its size.
segment_offset() {
    "$readelf" -lW "$1" | awk -v type="$2" '$1 == type { print $2 }'
}
segment_size() {
    "$readelf" -lW "$1" | awk -v type="$2" '$1 == type { print $5 }'
}
# The file offset of the first 32-bit word, in steps of STEP bytes from
# START, COUNT of them, that equals VALUE (hex).
find_word() {
    local file=$1 start=$2 step=$3 count=$4 value=$5 index word
    for ((index = 0; index < count; index++)); do
        word=$(words "$file" "$((start + index * step))" 1)
        [ "$word" != "$value" ] || { echo "$((start + index * step))"; return; }
    done
    fail "no word $value in $file"
}

# The damages, each on a stripped copy, which has no ASEs whatever the
# build's flags chose.
set_ases() { poke "$1" "$(($(segment_offset "$1" ABIFLAGS) + 12))" "${@:2}"; }
intact() { :; }
keeps_sections() {
    cp "$module" "$1"
    set_ases "$1" 00 00 00 00
}
fp_abi_double() { poke "$1" "$(($(segment_offset "$1" ABIFLAGS) + 7))" 01; }
isa_release_6() { poke "$1" "$(($(segment_offset "$1" ABIFLAGS) + 3))" 06; }
with_mips16() { set_ases "$1" 00 00 04 00; }
with_dsp() { set_ases "$1" 00 00 00 01; }
with_mips16_and_dsp() { set_ases "$1" 00 00 04 01; }
with_vz() { set_ases "$1" 00 00 01 00; }
# The ABI flags program header made PT_NULL.
no_abi_flags_segment() {
    local phoff phnum
    phoff=$((0x$(words "$1" 28 1)))
    phnum=$((0x$(words "$1" 44 1) >> 16))
    poke "$1" "$(find_word "$1" "$phoff" 32 "$phnum" 70000003)" 00 00 00 00
}
# DT_MIPS_RLD_VERSION's entry made DT_TEXTREL.
text_relocations() {
    poke "$1" "$(find_word "$1" "$(segment_offset "$1" DYNAMIC)" 8 "$(($(segment_size "$1" DYNAMIC) / 8))" 70000001)" \
        00 00 00 16
}

# fixture | ASEs the check is given | what it must say ("" = it passes)
cases=(
    "intact|None|"
    "with_mips16|MIPS16 ASE|"
    "with_mips16_and_dsp|DSP ASE, MIPS16 ASE|"
    "keeps_sections|None|is not stripped"
    "fp_abi_double|None|does not declare FP ABI \"Hard or soft float\": it declares FP ABI 1"
    "isa_release_6|None|is not built for $isa: it is built for ${isa%%r*}r6"
    "with_mips16|None|ASEs are \"MIPS16 ASE\", not \"None\""
    "with_dsp|MIPS16 ASE|ASEs are \"DSP ASE\", not \"MIPS16 ASE\""
    "with_mips16_and_dsp|MIPS16 ASE|ASEs are \"DSP ASE, MIPS16 ASE\", not \"MIPS16 ASE\""
    "with_vz|None|ASEs are \"0x100\", not \"None\""
    "intact|MIPS16 ASE|ASEs are \"None\", not \"MIPS16 ASE\""
    "intact|SIMD ASE|no ASE is named SIMD ASE"
    "no_abi_flags_segment|None|has no MIPS ABI flags segment"
    "text_relocations|None|has text relocations"
)

rm -rf "$work"
mkdir -p "$work"
status=0
for entry in "${cases[@]}"; do
    IFS='|' read -r damage ases expected <<<"$entry"
    fixture=$work/$damage.so
    cp "$module" "$fixture"
    "$firmware_builds/sstrip.py" -z "$fixture"
    set_ases "$fixture" 00 00 00 00
    "$damage" "$fixture"
    if said=$(check_shipped_module "$readelf" "$fixture" "$isa" "$ases" 2>&1); then
        verdict=passes
    else
        verdict=fails
    fi
    if [ -z "$expected" ] && [ "$verdict" = passes ]; then
        echo "ok: $damage (ASEs: $ases) passes"
    elif [ -n "$expected" ] && [ "$verdict" = fails ] && [[ $said == *"$expected"* ]]; then
        echo "ok: $damage (ASEs: $ases) fails: $said"
    else
        echo "NOT OK: $damage (ASEs: $ases) $verdict, expected ${expected:-a pass}: $said"
        status=1
    fi
done
exit "$status"
