#!/usr/bin/env bash
# Releases the head commit of SOURCE from two clones of it, one of them
# with local settings that would change an archive (CRLF line ends, a
# private umask, an attributes file that leaves files out), and checks that
# both give the same archive and recipes; that the archive holds the
# commit's files alone, owned by root and dated at the commit, and names the
# commit; that each release recipe fetches it by the hash printed; and that
# a version the changelog does not list is refused.
# Usage: check_release.sh SOURCE WORK
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SOURCE WORK" >&2; exit 2; }
source=$1 work=$2
# shellcheck source=scripts/project-facts.sh
source "$source/scripts/project-facts.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"
commit=$(git -C "$source" rev-parse HEAD)
git clone --quiet "$source" "$work/plain"
echo '* export-ignore' >"$work/attributes"
git clone --quiet --config core.autocrlf=true --config tar.umask=0077 \
    --config core.attributesFile="$work/attributes" "$source" "$work/hostile"
git -C "$work/plain" checkout --quiet "$commit"
git -C "$work/hostile" checkout --quiet "$commit"
# The scripts the hostile clone checked out end their lines in CR LF, which
# bash cannot run; the archive is of the commit, whatever the work tree holds.
cp "$work/plain/scripts/release.sh" "$work/plain/scripts/project-facts.sh" "$work/hostile/scripts/"
for clone in plain hostile; do
    "$work/$clone/scripts/release.sh" HEAD "$work/$clone-release" >"$work/$clone.sha256"
done
cmp "$work/plain.sha256" "$work/hostile.sha256" || fail "the two clones print other hashes"
diff -r "$work/plain-release" "$work/hostile-release" || fail "the two clones give other releases"

release=$work/plain-release
version=$(project_version_of <"$work/plain/CMakeLists.txt")
archive=$package_name-$version.tar.xz
read -r sha256 printed_name <"$work/plain.sha256"
[ "$printed_name" = "$archive" ] || fail "the release prints the hash of $printed_name, not $archive"
[ "$(sha256sum <"$release/$archive" | cut -d' ' -f1)" = "$sha256" ] || fail "the printed hash is not the archive's"

# The commit's files, and only they, under one folder named for the release.
prefix=$package_name-$version/
diff <(git -C "$source" ls-tree -r --name-only "$commit" | sed "s|^|$prefix|" | sort) \
    <(tar -tJf "$release/$archive" | grep -v '/$' | sort) ||
    fail "the archive does not hold the commit's files alone"
commit_time=$(git -C "$source" show -s --format=%ct "$commit")
odd_entries=$(tar --full-time --utc -tvJf "$release/$archive" |
    awk -v when="$(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')" '$2 != "root/root" || $4 " " $5 != when')
[ -z "$odd_entries" ] || fail "entries not owned by root or not dated at the commit:" "$odd_entries"
named=$(tar -xOJf "$release/$archive" "${prefix}cmake/source-commit.txt")
[ "$named" = "$commit" ] || fail "the archive names the commit \"$named\", not $commit"

# Each recipe's release form fetches the archive by that hash, and nothing
# of the checkout's form remains.
openwrt=$release/openwrt/$package_name/Makefile
buildroot=$release/buildroot/package/$package_name
yocto=$release/yocto/meta-mesh-plugin/recipes-connectivity/$package_name
grep -qxF "PKG_HASH:=$sha256" "$openwrt" || fail "the OpenWrt package's PKG_HASH is not $sha256"
# shellcheck disable=SC2016 # make's $(...), not the shell's
grep -qxF 'PKG_SOURCE:=$(PKG_NAME)-$(PKG_VERSION).tar.xz' "$openwrt" || fail "the OpenWrt package names no PKG_SOURCE"
grep -qxF "sha256  $sha256  $archive" "$buildroot/$package_name.hash" ||
    fail "the Buildroot package's hash file has no line for $archive"
grep -qxF "MESH_PLUGIN_SOURCE = $package_name-\$(MESH_PLUGIN_VERSION).tar.xz" "$buildroot/$package_name.mk" ||
    fail "the Buildroot package names no MESH_PLUGIN_SOURCE"
[ "$(ls "$yocto")" = "${package_name}_$version.bb" ] || fail "the Yocto layer's recipes are $(ls "$yocto")"
grep -qxF "SRC_URI[sha256sum] = \"$sha256\"" "$yocto/${package_name}_$version.bb" ||
    fail "the Yocto recipe's SRC_URI[sha256sum] is not $sha256"
left=$(grep -rlE 'PKG_FILE_DEPENDS|Build/Prepare|SITE_METHOD|SRCREV|AUTOREV|\+git' "$release" || true)
[ -z "$left" ] || fail "the checkout's source remains in:" "$left"

# A version without its changelog entry is no release.
sed -i "s/^project(mesh_plugin VERSION [0-9.]*/project(mesh_plugin VERSION 99.0.0/" "$work/plain/CMakeLists.txt"
git -C "$work/plain" -c user.name=test -c user.email=test@example.com commit --quiet -am "version 99.0.0"
if refusal=$("$work/plain/scripts/release.sh" HEAD "$work/unlisted-release" 2>&1); then
    fail "a version without a changelog entry is released"
fi
[[ $refusal == *'CHANGELOG.md has no entry "## 99.0.0"'* ]] || fail "the release of an unlisted version fails otherwise: $refusal"

echo "two clones give the same release of $commit: $sha256  $archive"
