#!/usr/bin/env bash
# Makes the release of a commit: the source archive
# OUTPUT/mesh-plugin-VERSION.tar.xz, whose sha256 it prints, and the release
# form of each recipe beside it, which fetches that archive and checks it by
# its hash: OUTPUT/openwrt (a feed), OUTPUT/buildroot (an external tree) and
# OUTPUT/yocto/meta-mesh-plugin (a layer).
#
# A commit whose CHANGELOG.md has no entry for its version is refused.
#
# The archive holds what version control holds at the commit, in git's
# order, owned by root, every file dated at the commit's time, with
# cmake/source-commit.txt naming the commit: two clones of a commit give the
# same bytes. Local settings that would change them (line-end conversion,
# the archive's umask, an attributes file of one's own) are overridden.
# Usage: release.sh [COMMIT [OUTPUT]]   (default: HEAD, build/release)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/project-facts.sh
source "$source_dir/scripts/project-facts.sh"
[ $# -le 2 ] || { echo "usage: $0 [COMMIT [OUTPUT]]" >&2; exit 2; }
commit=$(git -C "$source_dir" rev-parse --verify "${1:-HEAD}^{commit}")
output=$(mkdir -p "${2:-$source_dir/build/release}" && cd "${2:-$source_dir/build/release}" && pwd)

git_pinned() {
    git -C "$source_dir" -c core.autocrlf=false -c core.eol=lf -c tar.umask=0022 \
        -c core.attributesFile=/dev/null "$@"
}

cmake_lists=$(git -C "$source_dir" show "$commit:CMakeLists.txt")
version=$(project_version_of <<<"$cmake_lists")
homepage=$(project_homepage_of <<<"$cmake_lists")
[ -n "$version" ] || { echo "release.sh: the commit's CMakeLists.txt states no version" >&2; exit 1; }
# A release says what it changes: the commit's changelog has its entry.
git -C "$source_dir" show "$commit:CHANGELOG.md" | grep -q "^## $version\( \|$\)" ||
    { echo "release.sh: the commit's CHANGELOG.md has no entry \"## $version\"" >&2; exit 1; }
release=$package_name-$version
archive=$release.tar.xz
# Where the release's archive is published, and the recipes fetch it from.
download_url=$homepage/releases/download/$version

git_pinned archive --format=tar --prefix="$release/" "$commit" | xz -9 --threads=1 >"$output/$archive"
sha256=$(sha256sum <"$output/$archive" | cut -d' ' -f1)

# The recipes of the commit, each with its source paragraph (the one whose
# first line starts "# The source") replaced by the release's; a paragraph
# with no replacement goes, with the blank line after it.
recipes=$(mktemp -d)
trap 'rm -rf "$recipes"' EXIT
git_pinned archive --format=tar "$commit" packaging | tar -x -C "$recipes"
packaging=$recipes/packaging

# release_form FILE REPLACEMENT...: FILE's source paragraphs, in turn.
release_form() {
    local file=$1
    shift
    awk '
        BEGIN { for (i = 1; i < ARGC; i++) replacement[i] = ARGV[i]; ARGC = 1 }
        !in_source && /^# The source/ { in_source = 1; n++; if (replacement[n] != "") print replacement[n]; next }
        in_source && /^$/ { in_source = 0; if (replacement[n] != "") print; next }
        !in_source { print }
    ' "$@" <"$file"
}

openwrt=$output/openwrt/$package_name
mkdir -p "$openwrt"
release_form "$packaging/openwrt/$package_name/Makefile" "# The source: the release's archive, checked by its hash.
PKG_SOURCE:=\$(PKG_NAME)-\$(PKG_VERSION).tar.xz
PKG_SOURCE_URL:=$download_url
PKG_HASH:=$sha256" "" >"$openwrt/Makefile"

buildroot=$output/buildroot
rm -rf "$buildroot"
cp -R "$packaging/buildroot" "$buildroot"
buildroot_package=$buildroot/package/$package_name
release_form "$packaging/buildroot/package/$package_name/$package_name.mk" "# The source: the release's archive, checked by $package_name.hash.
MESH_PLUGIN_SOURCE = $package_name-\$(MESH_PLUGIN_VERSION).tar.xz
MESH_PLUGIN_SITE = $download_url" >"$buildroot_package/$package_name.mk"
echo "sha256  $sha256  $archive" >>"$buildroot_package/$package_name.hash"

yocto=$output/yocto
rm -rf "$yocto"
cp -R "$packaging/yocto" "$yocto"
yocto_recipes=$(dirname "$(find "$yocto" -name "${package_name}_git.bb")")
rm "$yocto_recipes/${package_name}_git.bb"
# PV is the release's, from the recipe's file name.
release_form "$packaging/yocto/${yocto_recipes#"$yocto/"}/${package_name}_git.bb" "# The source: the release's archive, checked by its hash.
SRC_URI = \"$download_url/\${BP}.tar.xz\"
SRC_URI[sha256sum] = \"$sha256\"" >"$yocto_recipes/${package_name}_$version.bb"

echo "$sha256  $archive"
echo "release.sh: $release of $commit in $output: $archive and the recipes openwrt/, buildroot/, yocto/" >&2
