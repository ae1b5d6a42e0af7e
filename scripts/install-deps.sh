#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only the missing ones, so it is cheap
# to run again. Then builds the pinned libssh2 once (scripts/fetch-libssh2.sh).
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config dpkg-dev clang libclang-rt-14-dev
    nlohmann-json3-dev libicu-dev libssl-dev zlib1g-dev libbrotli-dev
    libgtk-3-dev libwebkit2gtk-4.1-dev libgdk-pixbuf-2.0-dev
    # the pages' texts: the language choices show flags
    fonts-noto-color-emoji
    # tests
    googletest libgtest-dev openssh-server openssh-client openssh-sftp-server dropbear-bin tinysshd python3-asyncssh
    python3 xvfb xauth openbox webkit2gtk-driver libxtst-dev libxfixes-dev libx11-dev
    # the Debian package and its check
    imagemagick icnsutils lintian x11-utils desktop-file-utils file
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        sudo=sudo
    else
        sudo=
    fi
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

bash "$(dirname "$0")/fetch-libssh2.sh" >/dev/null
