#!/usr/bin/env bash
# Installs the Debian packages the build needs, for the i386 product build and the native
# sanitizer builds. Does nothing when they are all there already. Needs root (or sudo).
set -euo pipefail

LIBS="libdirectfb-dev libdirectfb-extra libdvbpsi-dev libmbedtls-dev libfreetype-dev libpng-dev libjpeg-dev libbenchmark-dev"
# tshark is the independent decoder the SI tests compare with; clang brings libFuzzer.
PKGS="g++-multilib googletest fonts-dejavu-core libc6-dbg:i386 cmake make pkg-config binutils tshark clang-14 libclang-rt-14-dev"
for p in $LIBS; do PKGS="$PKGS $p $p:i386"; done

missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $PKGS
