#!/usr/bin/env bash
# Installs the Debian packages Tunora builds, runs and tests with. Only this
# step is elevated (sudo when not root). Quiet when everything is present.
set -euo pipefail
PACKAGES=(qt6-base-dev libmpv-dev libsqlite3-dev sqlite3 libicu-dev libasound2-dev fonts-thai-tlwg
          cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libx11-dev libxtst-dev xvfb xauth openbox libfuse3-dev fuse3 ffmpeg poppler-utils libharfbuzz-dev
          mupdf-tools ghostscript python3-pdfminer qpdf acl attr
          exfat-fuse exfatprogs dosfstools fusefat ntfs-3g)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
