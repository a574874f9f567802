#!/usr/bin/env bash
# Checks that a MIPS module suits every device of the core it was built for:
# it declares the FP ABI that hard-float and soft-float loaders both accept,
# holds no FPU instruction and is built for ISA, as readelf -A names it;
# for MIPS32 (release 1) it also holds no instruction that release 2 added,
# so that release-1 cores (4Kc class) run it. Its segments load on kernels
# of every page size.
# Usage: check_mips_code.sh READELF OBJDUMP MODULE ISA
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 READELF OBJDUMP MODULE ISA" >&2; exit 2; }

readelf=$1 objdump=$2 module=$3 expected_isa=$4
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

attributes=$("$readelf" -A "$module")
# glibc's loader reads the ABI flags; the attribute section, where there is
# one, must not say otherwise.
fp_abis=$(sed -n 's/^ *\(FP ABI\|Tag_GNU_MIPS_ABI_FP\): //p' <<<"$attributes" | sort -u)
[ "$fp_abis" = "Hard or soft float" ] || fail "FP ABI is ${fp_abis:-not declared}, not Hard or soft float"

# Decoded as release 2 whatever the header claims, so that its instructions
# show by name. Lines read: address, word, mnemonic, operands.
code=$("$objdump" -d -m mips:isa32r2 "$module") || { echo "FAIL: cannot disassemble $module"; exit 1; }

# Every FPU instruction is in coprocessor 1's opcodes (COP1, COP1X, LWC1,
# LDC1, SWC1, SDC1) or is MOVF/MOVT (SPECIAL, function MOVCI), which reads
# the FPU's condition codes.
fpu=$(awk -F'\t' '
    function digit(hex, at) { return index("0123456789abcdef", substr(hex, at, 1)) - 1 }
    function byte(hex) { return 16 * digit(hex, 1) + digit(hex, 2) }
    NF >= 3 && $2 ~ /^[0-9a-f]+ *$/ {
        opcode = int(byte(substr($2, 1, 2)) / 4)
        function_field = byte(substr($2, 7, 2)) % 64
        if (opcode == 17 || opcode == 19 || opcode == 49 || opcode == 53 || opcode == 57 ||
            opcode == 61 || (opcode == 0 && function_field == 1))
            print $3
    }' <<<"$code" | sort -u) || { echo "FAIL: cannot read the disassembly"; exit 1; }
[ -z "$fpu" ] || fail "FPU instructions:" $fpu

isa=$(sed -n 's/^ISA: //p' <<<"$attributes")
[ "$isa" = "$expected_isa" ] || fail "ISA is ${isa:-not declared}, not $expected_isa"

# Release 1: none of release 2's additions, named as objdump prints them
# (rotr, rotrv as ror, rorv). rdhwr is among them: a release-1 kernel
# emulates it for the thread pointer only, and the module has no
# thread-local data.
if [ "$expected_isa" = MIPS32 ]; then
    release_2='seb seh wsbh ext ins ror rorv di ei ehb rdpgpr wrpgpr rdhwr synci jr.hb jalr.hb
mfhc1 mthc1'
    found=$(awk -F'\t' 'NF >= 3 { print $3 }' <<<"$code" | sort -u |
                { grep -xF -f <(tr ' ' '\n' <<<"$release_2") || true; })
    [ -z "$found" ] || fail "release-2 instructions:" $found
fi

# Pages are 4, 16 or 64 KiB, as the kernel is configured: each loadable
# segment must be aligned for the largest.
# The flags column may hold a space ("R E"): the alignment is the last one.
small_alignments=$("$readelf" -lW "$module" | awk '$1 == "LOAD" { print $NF }' | while read -r alignment; do
    [ $((alignment)) -ge 65536 ] || echo "$alignment"
done)
[ -z "$small_alignments" ] || fail "segments aligned below 64 KiB pages:" $small_alignments

if [ "$failures" -ne 0 ]; then
    echo "$module: $failures check(s) failed"
    exit 1
fi
echo "$module: FP ABI Hard or soft float, no FPU instruction, $expected_isa code, segments for 64 KiB pages"
