#!/usr/bin/env bash
# Builds libssh2 from Debian 13's source package (with Debian's patches, then ours from
# patches/libssh2 in name order) as a static library, once per patch set, into a cache folder
# that later builds reuse. Prints the install prefix on its last line.
set -euo pipefail

LIBSSH2_VERSION=1.11.1
patch_dir=$(cd "$(dirname "$0")/.." && pwd)/patches/libssh2
cache=${TERMWICK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/termwick}

# One folder per patch set: the names and contents of our patches name it.
patches=()
if [ -d "$patch_dir" ]; then
    while IFS= read -r -d '' file; do patches+=("$file"); done \
        < <(find "$patch_dir" -maxdepth 1 -name '*.patch' -print0 | sort -z)
fi
prefix=$cache/libssh2-$LIBSSH2_VERSION
if [ ${#patches[@]} -gt 0 ]; then
    patch_set=$(for file in "${patches[@]}"; do basename "$file"; sha256sum < "$file"; done \
                | sha256sum | cut -c1-16)
    prefix=$prefix-patched-$patch_set
fi
stamp=$prefix/.built

if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

die() { echo "libssh2 $LIBSSH2_VERSION cannot be had: $*" >&2; exit 1; }

# Builds from other checkouts may run at the same time: one builds a folder, the others wait.
mkdir -p "$cache"
exec 9>"$prefix.lock"
flock 9
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

# A deb-src entry for trixie on the mirror this machine already uses.
src_list=/etc/apt/sources.list.d/termwick-trixie-src.sources
if [ ! -f "$src_list" ]; then
    mirror=$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null \
             | awk '{print $2}' | grep -v -- '-security' | head -n 1 || true)
    if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
        mirror=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' /etc/apt/sources.list)
    fi
    [ -n "$mirror" ] || die "no Debian mirror found in the apt sources"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [ -f "$keyring" ] || die "no Debian archive keyring at $keyring"
    printf 'Types: deb-src\nURIs: %s\nSuites: trixie\nComponents: main\nSigned-By: %s\n' \
        "$mirror" "$keyring" > "$src_list"
fi
apt-get update -qq -o Dir::Etc::sourcelist="$src_list" -o Dir::Etc::sourceparts=- \
    -o APT::Get::List-Cleanup=0 >/dev/null || die "apt could not read the trixie source index"

# The newest Debian revision of the pinned upstream version.
revision=$(apt-cache showsrc libssh2 2>/dev/null | awk '/^Version:/ {print $2}' \
           | grep -E "^$LIBSSH2_VERSION-" | sort -V | tail -n 1 || true)
[ -n "$revision" ] || die "no source package of version $LIBSSH2_VERSION in the apt sources"

# What an interrupted build left (no stamp) is built again.
rm -rf "$prefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(
    cd "$work"
    apt-get source --download-only -qq "libssh2=$revision" >/dev/null 2>&1 \
        || die "apt-get source libssh2=$revision failed"
    dpkg-source -x --no-check libssh2_"$revision".dsc src >/dev/null \
        || die "dpkg-source could not unpack the package"
    grep -q "LIBSSH2_VERSION \"$LIBSSH2_VERSION\"" src/include/libssh2.h \
        || die "the unpacked source is not version $LIBSSH2_VERSION"
    for file in "${patches[@]}"; do
        patch -d src -p1 --forward --batch --quiet < "$file" >&2 \
            || die "our patch $(basename "$file") does not apply"
    done
    cmake -S src -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_STATIC_LIBS=ON -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DCRYPTO_BACKEND=OpenSSL -DENABLE_ZLIB_COMPRESSION=ON \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null \
        || die "configuring the build failed"
    cmake --build build -j "$(nproc)" >/dev/null || die "the build failed"
    cmake --install build >/dev/null || die "the install failed"
)
echo "$revision" > "$stamp"
echo "$prefix"
