#!/usr/bin/env bash
# Builds the Debian package of the release program: build/package/termwick_VERSION_ARCH.deb.
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >&2
bash scripts/build-ui.sh >&2
bash scripts/build-native.sh package -DCMAKE_BUILD_TYPE=Release -DTERMWICK_BUILD_TESTS=OFF -DTERMWICK_PACKAGE=ON -DTERMWICK_DEV_SERVER= \
    | grep -vE '^\[[0-9]+/[0-9]+\]' >&2 || true

build=build/package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
stage=$build/stage
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null

docs=$stage/usr/share/doc/termwick
install -d -m 755 "$docs"
install -m 644 packaging/copyright "$docs/copyright"
gzip -9n < packaging/changelog > "$docs/changelog.gz"
chmod 644 "$docs/changelog.gz"
man=$stage/usr/share/man/man1/termwick.1
gzip -9n "$man"
chmod 644 "$man.gz"

# The libraries the program really links, as package dependencies, and the font its texts need.
shlibs=$(mktemp -d)
trap 'rm -rf "$shlibs"' EXIT
mkdir "$shlibs/debian"
printf 'Source: termwick\n\nPackage: termwick\nArchitecture: any\n' > "$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "$OLDPWD/$stage/usr/bin/termwick" | sed -n 's/^shlibs:Depends=//p')
depends="$depends, fonts-noto-color-emoji"

install -d -m 755 "$stage/DEBIAN"
sed -e "s|@VERSION@|$version|" -e "s|@ARCH@|$arch|" -e "s|@DEPENDS@|$depends|" \
    -e "s|@INSTALLED_SIZE@|$(du -sk --exclude=DEBIAN "$stage" | cut -f1)|" \
    packaging/control.in > "$stage/DEBIAN/control"

package=$build/termwick_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$package" >/dev/null
echo "$package"
