#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy's checks) on the C++ sources changed since a revision: scripts/tidy.sh main
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh lint
base=${1:-main}
mapfile -t files < <(git diff --name-only --diff-filter=AM "$base" -- 'src/*.cpp' 'tests/*.cpp' 'tools/*.cpp')
[ ${#files[@]} -gt 0 ] || { echo "tidy: nothing changed since $base"; exit 0; }
[ -f build/compile_commands.json ] || scripts/build.sh
run-clang-tidy -p build -quiet "${files[@]}"
