/*
 * Benchmarks how the result table paints and auto-sizes columns over a model of 10000 synthetic
 * results. makeModelWithRows deletes a fixed file in the home directory before building the model
 * on it, so the model starts with no results, and then adds rows with varied devices, latencies,
 * validity and notes. The paint benchmark renders one 1600 × 900 view into an image. The auto-size
 * benchmarks time the width calculation for single column ids.
 */
#include "app/TableComponent.h"

#include <benchmark/benchmark.h>

namespace
{
std::unique_ptr<ResultTableModel> makeModelWithRows (int rows)
{
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tarnwick-bench-table.xml");
    // Deleted first so that results stored by an earlier run are not loaded into the model.
    file.deleteFile();
    auto model = std::make_unique<ResultTableModel> (file);

    for (int i = 0; i < rows; ++i)
    {
        VexoResult r;
        // Every row gets its own increasing timestamp.
        r.dateTime = 1700000000000 + (juce::int64) i * 60013;
        r.deviceTypeName = "ASIO";
        // Device names repeat every 97 rows, latencies every 400 rows and levels every 50 rows.
        // Every ninth row is invalid and every fourth row has notes, so the text widths vary
        // across the table.
        r.deviceName = "Interface " + juce::String (i % 97);
        r.sampleRateHz = 48000.0;
        r.bufferSizeSamples = 128;
        r.latencySamples = 300 + i % 400;
        r.validMeasurement = i % 9 != 0;
        r.returnLevelDb = -3.0f - (float) (i % 50) * 0.3f;
        r.noiseFloorDb = -96.0f;
        r.correlationFactor = 49.7f;
        r.notes = i % 4 == 0 ? "Loopback on outputs 1/2, patchbay row " + juce::String (i % 24) : juce::String();
        model->results.add (new VexoResult (r));
    }

    return model;
}

// One screen of the table (header and about 48 rows of 18 visible columns) into an image.
void BM_PaintOneScreen (benchmark::State& state)
{
    auto model = makeModelWithRows (10000);
    TableComponent view (model.get());
    view.setSize (1600, 900);
    // The size, table data and selection are set before the loop, so each iteration only paints.
    view.updateTable();
    view.getTable().selectRow (3);
    // RGB, as a window that is not see-through paints.
    juce::Image image (juce::Image::RGB, view.getWidth(), view.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
    }
}

void autoSize (benchmark::State& state, int columnId)
{
    auto model = makeModelWithRows (10000);
    TableComponent view (model.get());

    // Neither the model nor the view changes between calls, so every iteration does the same work.
    for (auto _ : state)
        benchmark::DoNotOptimize (view.getColumnAutoSizeWidth (columnId));
}

void BM_AutoSizeDateTime (benchmark::State& state) { autoSize (state, 1); }
void BM_AutoSizeDevice (benchmark::State& state) { autoSize (state, 3); }
void BM_AutoSizeNotes (benchmark::State& state) { autoSize (state, 31); }
} // namespace

BENCHMARK (BM_PaintOneScreen)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AutoSizeDateTime)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AutoSizeDevice)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AutoSizeNotes)->Unit (benchmark::kMillisecond);
