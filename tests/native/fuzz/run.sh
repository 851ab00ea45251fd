#!/usr/bin/env bash
# A short run of every fuzz target (libFuzzer, with ASan and UBSan) from an
# empty corpus: a crash, a sanitizer report or a failed invariant fails it.
#   usage: run.sh FUZZ_BUILD_DIR [RUNS]
set -u
build=$(cd "$1" && pwd)
runs=${2:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for target in fuzz_int32_truncation fuzz_play_callback fuzz_record_callback; do
    mkdir -p "$work/$target"
    if (cd "$work/$target" && "$build/bin/$target" -runs="$runs" -max_total_time=30 \
            -print_final_stats=1 >log 2>&1); then
        passed=$((passed + 1))
        echo "PASS $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target/log" | awk '{print $2}') executions"
    else
        failed=$((failed + 1))
        echo "FAIL $target"
        sed 's/^/    /' "$work/$target/log" | tail -n 60
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
