#!/usr/bin/env bash
# Follows the README in order on a scratch copy of the sources: scripts/run.sh, then scripts/test.sh.
# test.sh must then find the tests, and must fail when it finds none. Only the configure steps run
# for real: building is skipped, the program is a stand-in and ctest only lists the tests, so this
# stays cheap.
#
# Usage: readme-scripts.sh SOURCE_DIR
set -euo pipefail

source_dir="$(cd "$1" && pwd)"

fail() { echo "FAILED: $*" >&2; exit 1; }

real_cmake="$(command -v cmake)" || fail "cmake is missing"
real_ctest="$(command -v ctest)" || fail "ctest is missing"

work="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-readme-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The tracked files as they are in the working tree, uncommitted edits included.
copy="$work/tarnwick"
mkdir "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z | while IFS= read -r -d '' f; do
        [ -e "$f" ] && printf '%s\0' "$f"
    done) | tar -C "$source_dir" --null -T - -cf - | tar -C "$copy" -xf -
else
    tar -C "$source_dir" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$copy" -xf -
fi
[ -f "$copy/scripts/run.sh" ] && [ -f "$copy/scripts/test.sh" ] || fail "no scripts in the copy"

# The packages are there already (the test run itself needed them).
printf '#!/usr/bin/env bash\nexit 0\n' > "$copy/scripts/deps.sh"
# The Windows build and its runs under Wine, and the fuzzing, take minutes and are not what this
# case is about.
printf '#!/usr/bin/env bash\nexit 0\n' > "$copy/scripts/windows-test.sh"
printf '#!/usr/bin/env bash\nexit 0\n' > "$copy/scripts/fuzz.sh"

# Stand-ins: cmake configures for real but does not build; xvfb-run just runs its command; ctest
# lists the tests unless told to run them (there is nothing built to run).
shims="$work/shims"
mkdir "$shims"
cat > "$shims/cmake" << EOF
#!/usr/bin/env bash
[ "\${1:-}" = "--build" ] && exit 0
exec "$real_cmake" "\$@" \${EXTRA_CONFIGURE_OPTION:-}
EOF
cat > "$shims/ctest" << EOF
#!/usr/bin/env bash
[ -n "\${RUN_CTEST:-}" ] && exec "$real_ctest" "\$@"
exec "$real_ctest" -N "\$@"
EOF
cat > "$shims/xvfb-run" << 'EOF'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
    case "$1" in
        -s | -n | -f | -e | -p) shift 2 ;;
        -*) shift ;;
        *) break ;;
    esac
done
exec "$@"
EOF
chmod +x "$shims"/*
export PATH="$shims:$PATH"
unset TARNWICK_BUILD_DIR EXTRA_CONFIGURE_OPTION RUN_CTEST

# The program the build would have made: run.sh ends by starting it.
program="$copy/build/Tarnwick_artefacts/Release/Tarnwick"
mkdir -p "$(dirname "$program")"
printf '#!/usr/bin/env bash\necho "stand-in program started"\n' > "$program"
chmod +x "$program"

echo "== run.sh"
bash "$copy/scripts/run.sh" > "$work/run.log" 2>&1 || { cat "$work/run.log"; fail "run.sh failed"; }
grep -q "stand-in program started" "$work/run.log" || { cat "$work/run.log"; fail "run.sh did not start the program"; }
grep -q '^TARNWICK_BUILD_TESTS:BOOL=OFF$' "$copy/build/CMakeCache.txt" || fail "run.sh no longer leaves the tests off; this case shows nothing"

echo "== test.sh after run.sh, same build folder"
bash "$copy/scripts/test.sh" > "$work/test.log" 2>&1 || { cat "$work/test.log"; fail "test.sh failed"; }
cat "$work/test.log"
# The first listing is the main build's; the sanitizer step lists its own after it.
total="$(sed -n 's/^Total Tests: \([0-9]*\)$/\1/p' "$work/test.log" | head -n 1)"
[ -n "$total" ] || fail "ctest listed nothing"
[ "$total" -gt 0 ] || fail "test.sh finds no tests after run.sh"
grep -q "VersionCheckOverHttps" "$work/test.log" || fail "the script-level tests are missing from the listing"

echo "== test.sh where there are no tests: a failure, not a pass"
if RUN_CTEST=1 EXTRA_CONFIGURE_OPTION=-DTARNWICK_BUILD_TESTS=OFF TARNWICK_BUILD_DIR="$work/no-tests" \
    bash "$copy/scripts/test.sh" > "$work/none.log" 2>&1; then
    cat "$work/none.log"
    fail "test.sh reported success without running a test"
fi
grep -q "No tests were found" "$work/none.log" || { cat "$work/none.log"; fail "test.sh failed for another reason"; }

echo "PASSED: $total tests found after run.sh; no tests is a failure"
