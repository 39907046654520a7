#!/usr/bin/env bash
# Builds the tests below the screens with AddressSanitizer and UBSan (the asan preset, into build-asan/) and
# runs them on a private session bus with its own keyring, as ./test does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
[ -f build-asan/build.ninja ] || cmake --preset asan
cmake --build --preset asan --target tests_units tests_state tests_integration
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Every program runs, so one failure does not hide another's; the run fails if any did.
run() {
  local failed=()
  for t in tests_units tests_state tests_integration; do
    "build-asan/$t" --gtest_brief=1 || failed+=("$t")
  done
  [ ${#failed[@]} -eq 0 ] || { echo "Failed under the sanitizers: ${failed[*]}" >&2; return 1; }
}
export -f run
exec dbus-run-session -- scripts/with-keyring.sh bash -c run
