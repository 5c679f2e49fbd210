#!/usr/bin/env bash
# Installs every Debian package that the build, the console and the tests use.
# Idempotent: apt-get runs only when something is missing.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-psql libqt6sql6-odbc
  unixodbc unixodbc-dev odbc-postgresql libpq-dev
  libgtest-dev googletest
  libxlsxwriter-dev python3-openpyxl libfreexl-dev libminizip-dev python3-xlwt libssh-dev nlohmann-json3-dev libxml2-dev
  postgresql-15 postgresql-client-15
  poppler-utils
  openssl
  openssh-server libnss-wrapper python3
  xvfb openbox x11-utils libxcb1-dev libxcb-xtest0-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

log "installing: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || die "not root and no sudo: install ${missing[*]} by hand"
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# another set-up (or the system's own updates) may hold the package lock: wait for it
APT=(apt-get -o DPkg::Lock::Timeout=600)
"${SUDO[@]}" "${APT[@]}" update -q
"${SUDO[@]}" "${APT[@]}" install -y -q --no-install-recommends "${missing[@]}"
