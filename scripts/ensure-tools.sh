#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing;
# `ensure-tools.sh tests` also fusefat and dosfstools, for the tests in a
# folder that folds case (a FAT image), exfat-fuse and exfatprogs, ntfs-3g,
# for the tests on exFAT and NTFS drives mounted for every user (images
# mounted through their FUSE drivers), and `ensure-tools.sh fuzz` clang and
# its fuzzer runtime for the fuzz targets.
set -euo pipefail
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
command -v g++ >/dev/null 2>&1 || need+=(g++)
dpkg -s libgtest-dev >/dev/null 2>&1 || need+=(libgtest-dev)
if [ "${1:-}" = tests ]; then
  dpkg -s fusefat >/dev/null 2>&1 || need+=(fusefat)
  dpkg -s dosfstools >/dev/null 2>&1 || need+=(dosfstools)
  dpkg -s exfat-fuse >/dev/null 2>&1 || need+=(exfat-fuse)
  dpkg -s exfatprogs >/dev/null 2>&1 || need+=(exfatprogs)
  dpkg -s ntfs-3g >/dev/null 2>&1 || need+=(ntfs-3g)
fi
if [ "${1:-}" = fuzz ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
fi
if [ "${#need[@]}" -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}"
fi
