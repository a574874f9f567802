#!/usr/bin/env bash
# The release form of one system's recipe, built as that system builds it:
# the release of the checkout's HEAD (scripts/release.sh), its archive
# where that system's download finds it. First the system's check of the
# archive must refuse a damaged archive, and an archive that is not the one
# whose hash the recipe names; then the system's step runs on the release
# form. Each system's step runs this at its end.
# Usage: release-form.sh SYSTEM   (openwrt, buildroot or yocto)
# shellcheck source=firmware-builds/common.sh
source "$(dirname "$0")/common.sh"
[ $# -eq 1 ] || { echo "usage: $0 SYSTEM" >&2; exit 2; }
system=$1
step=$source_dir/firmware-builds/$system.sh
[ -x "$step" ] || { echo "usage: $0 openwrt|buildroot|yocto" >&2; exit 2; }

if ! git -C "$source_dir" rev-parse --verify --quiet HEAD >/dev/null; then
    echo "the source is no git checkout, of which a release is made: the release form is left out"
    exit 0
fi
work=$work_root/release-form/$system
release=$work/release
rm -rf "$work"
mkdir -p "$work"
"$source_dir/scripts/release.sh" HEAD "$release" >"$work/release.sha256"
read -r sha256 archive <"$work/release.sha256"

# The step on RELEASE must fail, with its system's message for a checksum
# that does not match.
expect_refusal() {
    local what=$1 copy=$2 output
    if output=$("$step" --release "$copy" 2>&1); then
        fail "the $system step builds $what"
    fi
    grep -qi 'hash\|checksum' <<<"$(tail -n 3 <<<"$output")" ||
        fail "the $system step fails on $what, but not for its hash:" "$(tail -n 3 <<<"$output")"
    echo "refused, as it must be, $what: $(grep -i 'hash\|checksum' <<<"$output" | tail -n 1 | sed 's/^FAIL: //')"
}

# A damaged archive: one byte changed, halfway in.
damaged=$work/damaged
cp -R "$release" "$damaged"
size=$(stat -c %s "$damaged/$archive")
printf '\xff' | dd of="$damaged/$archive" bs=1 seek=$((size / 2)) conv=notrunc status=none
cmp -s "$release/$archive" "$damaged/$archive" && printf '\x00' |
    dd of="$damaged/$archive" bs=1 seek=$((size / 2)) conv=notrunc status=none
expect_refusal "a damaged archive" "$damaged"

# An archive other than the recipe's: every recipe names another's hash.
other=$work/other-hash
cp -R "$release" "$other"
other_sha256=$(echo "another archive" | sha256sum | cut -d' ' -f1)
grep -rlF "$sha256" "$other" | while read -r file; do
    sed -i "s/$sha256/$other_sha256/" "$file"
done
expect_refusal "an archive whose hash the recipe does not name" "$other"

run "$step" --release "$release"
