#!/usr/bin/env bash
# Runs the box in its sandbox as the power supply would: when orvexapp asks for a reboot it
# ends with the reboot exit status and is started again; any other end stops the box.
set -u
app="$1"
root="$2"
network="${3:-}"
reboot_status=75

mkdir -p "$root"
root="$(cd "$root" && pwd)"
export ORX_ROOT="$root"
[ -n "$network" ] && export ORX_NETWORK="$network"
cd "$root"
while true; do
  "$app"
  status=$?
  if [ "$status" -ne "$reboot_status" ]; then
    echo "orvexapp ended with status $status"
    exit "$status"
  fi
  echo "orvexapp asked for a reboot: starting it again"
done
