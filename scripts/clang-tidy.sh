#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every source file of
# src/, as compiled in the given build folder (one with compile_commands.json:
# the "sanitize" preset writes it). Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build-sanitize}
if [[ ! -f "$build_dir/compile_commands.json" ]]; then
  echo "clang-tidy: $build_dir/compile_commands.json is missing (cmake --preset sanitize writes it)" >&2
  exit 2
fi
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
if [[ -z "$runner" ]]; then
  echo "clang-tidy: run-clang-tidy is not installed (scripts/install-deps.sh test installs it)" >&2
  exit 2
fi
# The generated moc and resource files are Qt's, not ours: only src/.
"$runner" -p "$build_dir" -j "$(nproc)" -quiet "$PWD/src/"
