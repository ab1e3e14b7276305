#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Orrindel.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git ccache lld
    libicu-dev nlohmann-json3-dev libssl-dev openssl
    libgtest-dev libgmock-dev
    libsecret-1-dev libglib2.0-dev libsecret-tools libsystemd-dev
    libpam0g-dev libfontconfig-dev
    qt6-base-dev qt6-qpa-plugins libqt6svg6 adwaita-icon-theme
    fonts-dejavu-core
    gnome-keyring dbus keepassxc
    xvfb xauth x11-utils openbox libxcb1-dev
    at-spi2-core python3-pyatspi xdotool xclip libpam-modules
    # The screen reader itself: a journey checks what Orca says, where Qt alone says too little.
    orca
    zsh fish
    python3-cryptography
    desktop-file-utils
)
# The literal matcher that masks long output: hyperscan where Debian builds it (amd64). Elsewhere
# the vectorscan fork brings the same headers; the tool does not load that library, whose x86
# builds have missed literal matches, and masks with its own automaton instead.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    packages+=(libhyperscan-dev)
else
    packages+=(libvectorscan-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
