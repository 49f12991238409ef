#!/usr/bin/env bash
# The layout check on the sources, then on scratch copies with one planted upward include each,
# every one of which it must refuse.
set -euo pipefail
source_dir="$1"
check="$source_dir/scripts/check-layout.py"

python3 "$check" "$source_dir"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# file to plant in | the include planted
plants=(
    'results/Planted.h|#include "app/MainAppWindow.h"'
    'results/Planted.h|#include "gui/VexoLookAndFeel.h"'
    'results/Planted.cpp|#include <juce_gui_basics/juce_gui_basics.h>'
    'results/Planted.cpp|#include <juce_audio_devices/juce_audio_devices.h>'
    'storage/Planted.h|#include "results/ResultsArchive.h"'
    'storage/Planted.cpp|#include "engine/VexoResult.h"'
    'storage/Planted.h|#include <juce_events/juce_events.h>'
    'storage/Planted.cpp|#include "../app/TarnwickApplication.h"'
    'engine/Planted.h|#include "app/MainTab.h"'
    'gui/Planted.h|#include "results/ResultSums.h"'
)

for plant in "${plants[@]}"; do
    file="${plant%%|*}"
    line="${plant#*|}"
    rm -rf "$scratch/tree"
    mkdir "$scratch/tree"
    for room in app results storage engine gui; do
        cp -r "$source_dir/$room" "$scratch/tree/$room"
    done
    echo "$line" > "$scratch/tree/$file"

    if python3 "$check" "$scratch/tree" > "$scratch/out"; then
        echo "FAIL: the check let through $file: $line"
        exit 1
    fi
    grep -q "Planted" "$scratch/out" || { echo "FAIL: the check refused $file for another reason:"; cat "$scratch/out"; exit 1; }
    echo "refused as it should: $file: $line"
done
