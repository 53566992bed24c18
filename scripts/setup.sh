#!/usr/bin/env bash
# usage: setup.sh [GROUP...]
# Installs what is missing of the npm packages and of the given groups of packages.txt; does nothing
# when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

is_installed() {
  [ "$(dpkg-query --show --showformat='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

packages_of() {
  awk -v heading="[$1]" '/^\[/ { inside = $0 == heading; next } inside && /^[^#]/' scripts/packages.txt
}

apt_install() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

# Debian starts a service on installing it, and at every boot. The tests run a Dovecot of their own,
# so the system's is held back by a passing policy, unless the machine has one, and then disabled.
install_without_dovecot_service() (
  policy=/usr/sbin/policy-rc.d
  if [ ! -e $policy ]; then
    trap 'as_root rm -f $policy' EXIT
    printf '#!/bin/sh\ncase "$*" in *dovecot*) exit 101 ;; esac\n' | as_root tee $policy >/dev/null
    as_root chmod +x $policy
  fi
  apt_install "$@"
  as_root /usr/sbin/update-rc.d dovecot disable
)

missing=()
for group in "$@"; do
  for package in $(packages_of "$group"); do
    is_installed "$package" || missing+=("$package")
  done
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
    echo "Missing Debian packages: ${missing[*]}. Installing them needs root or sudo." >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  as_root apt-get update -qq
  if [[ " ${missing[*]} " == *" dovecot-imapd "* ]] && ! is_installed dovecot-core; then
    install_without_dovecot_service "${missing[@]}"
  else
    apt_install "${missing[@]}"
  fi
fi

npm ls --include=dev >/dev/null 2>&1 || npm ci --include=dev --no-audit --no-fund
