#!/usr/bin/env bash
# Installs the Debian packages Orvane needs. Idempotent: packages already present are skipped,
# so a second run does not touch apt at all.
#   scripts/install-deps.sh run    what building and running the program needs
#   scripts/install-deps.sh test   the above, plus what the tests and benchmarks need
#   scripts/install-deps.sh fuzz   the above, plus clang and libFuzzer for the fuzz targets
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  qt6-translations-l10n
  duktape-dev libcurl4-openssl-dev libssl-dev
  libpng-dev libjpeg-dev zlib1g-dev libarchive-dev libqrencode-dev
  7zip
  fonts-wqy-microhei xdg-utils ca-certificates
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev openssl tinyproxy nginx-light curl clang-format
  xvfb libxcb1-dev libzbar-dev
)
fuzz_packages=(clang libclang-rt-14-dev)

case "${1:-run}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  fuzz) wanted=("${run_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
  *) echo "usage: $0 run|test|fuzz" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
