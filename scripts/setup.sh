#!/usr/bin/env bash
# usage: setup.sh [GROUP...]
# Installs what is missing of the npm packages and of the given groups of packages.txt; does nothing
# when all is there. Each step shows one line; what the installers print goes to build/setup.log.
set -euo pipefail
cd "$(dirname "$0")/.."

# The oldest Node.js that runs the build, the demo and the tests. The module itself loads in older
# ones too (see tests/hosts).
node_floor=18.20
log=$PWD/build/setup.log

declare -A why=([build]='to build the module' [test]='to run the tests' [fuzz]='to fuzz'
  [lint]='to check the sources')

check_node() {
  local found
  found=$(node -p process.versions.node 2>/dev/null) || found=
  if [ -z "$found" ] || ! printf '%s\n' "$node_floor" "$found" | sort --version-sort --check=quiet; then
    echo "Found Node.js ${found:-nowhere}, but this project needs $node_floor or later (on Debian 12: apt-get install nodejs npm)." >&2
    exit 1
  fi
}

# add_unique ARRAY ITEM...: appends the items that the array does not hold yet.
add_unique() {
  local -n into=$1
  local item
  for item in "${@:2}"; do
    [[ " ${into[*]} " == *" $item "* ]] || into+=("$item")
  done
}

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
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}

# step TEXT COMMAND...: shows TEXT, and sends what COMMAND prints to the log; every ten seconds
# that it runs on, it says so. On a failure it shows the end of the log and where the rest is, and
# stops.
step() {
  echo "$1"
  shift
  mkdir -p "$(dirname "$log")"
  echo "== $*" >>"$log"
  local start pid seconds=0
  start=$(wc -l <"$log")
  "$@" >>"$log" 2>&1 </dev/null &
  pid=$!
  while kill -0 $pid 2>/dev/null; do
    sleep 1
    ((++seconds % 10)) || ! kill -0 $pid 2>/dev/null || echo "  … still at it after $seconds s"
  done
  if ! wait $pid; then
    tail -n +$((start + 1)) "$log" | tail -n 20 >&2
    echo "Set-up failed; the whole output is in $log" >&2
    exit 1
  fi
}

# Debian starts a service on installing it, and at every boot. The tests run a Dovecot of their own,
# so the system's is held back by a passing policy, unless the machine has one, and then disabled.
# The line printed for root does the same.
policy=/usr/sbin/policy-rc.d
policy_text='#!/bin/sh\ncase "$*" in *dovecot*) exit 101 ;; esac\n'

# Each command is checked, so that a failure stops the install wherever it is called from: `set -e`
# holds in step's job, but not where a caller tests the outcome (`if`, `||`).
install_without_dovecot_service() (
  if [ ! -e $policy ]; then
    trap 'as_root rm -f $policy' EXIT
    printf "$policy_text" | as_root tee $policy >/dev/null || exit
    as_root chmod +x $policy || exit
  fi
  apt_install "$@" || exit
  as_root /usr/sbin/update-rc.d dovecot disable
)

install_debian_packages() {
  as_root apt-get update -q || return
  if [[ " $* " == *" dovecot-imapd "* ]] && ! is_installed dovecot-core; then
    install_without_dovecot_service "$@"
  else
    apt_install "$@"
  fi
}

# Whether this user may install: root, or sudo that asks for no password now.
may_install() {
  [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }
}

# Whether `sudo -v`, which asks for the password once, would let this user install: Debian's sudo lets
# the members of the group sudo run everything. Without sudo, or to others, it cannot help.
sudo_would_help() {
  command -v sudo >/dev/null && [[ " $(id -nG) " == *" sudo "* ]]
}

# What to run as root instead: every package that the two main commands and GROUPs need, so that
# the line serves whatever this machine happens to have.
print_root_command() {
  local all=() group
  for group in build test "$@"; do
    # shellcheck disable=SC2046 # One word for each package.
    add_unique all $(packages_of "$group")
  done
  local install="apt-get install -y --no-install-recommends ${all[*]}"
  if [[ " ${all[*]} " == *" dovecot-imapd "* ]]; then
    # shellcheck disable=SC2016 # The line is for root's shell to expand.
    install="( [ -e $policy ] || { printf '$policy_text' >$policy && chmod +x $policy && trap 'rm $policy' EXIT; }; $install && /usr/sbin/update-rc.d dovecot disable )"
  fi
  if sudo_would_help; then
    echo "Installing Debian packages needs root, or sudo that asks no password now (after \`sudo -v\`," >&2
    echo "run this again). As root, run:" >&2
  else
    echo "Installing Debian packages needs root, or sudo that asks no password now. As root, run:" >&2
  fi
  echo "apt-get update && $install" >&2
}

check_node

missing=() reasons=()
for group in "$@"; do
  before=${#missing[@]}
  for package in $(packages_of "$group"); do
    is_installed "$package" || add_unique missing "$package"
  done
  [ ${#missing[@]} -eq "$before" ] || reasons+=("${why[$group]:-for $group}")
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! may_install; then
    print_root_command "$@"
    exit 1
  fi
  reasons_text=$(printf '%s and ' "${reasons[@]}")
  step "Installing Debian packages ${reasons_text% and }: ${missing[*]}" \
    install_debian_packages "${missing[@]}"
fi

if ! npm ls --include=dev >/dev/null 2>&1; then
  step "Installing npm packages: $(node -p 'Object.keys(require("./package.json").devDependencies).join(" ")')" \
    npm ci --include=dev --no-audit --no-fund
fi
