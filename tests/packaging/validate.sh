#!/usr/bin/env bash
# validate.sh TOOL ARGUMENTS...: runs a validator; exit code 77 (skipped)
# when it is not installed (./test installs it).
if ! command -v "$1" >/dev/null 2>&1; then
  echo "Skipped: $1 is not installed."
  exit 77
fi
exec "$@"
