/*
 * Benchmarks the result archive of ResultTableModel: saving after one or every row changed,
 * loading, sorting by two columns and CSV export. It compares these with the same save, load and
 * parse done through the framework's XmlElement tree. Each benchmark builds its model with
 * makeModel from rows that makeRow derives from their index alone, in a folder under the home
 * directory, so every run sees the same data.
 */
#include "results/ResultTableModel.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
VexoResult makeRow (int i)
{
    VexoResult r;
    // Time stamps rise by 61237 ms per row, so all are distinct and in index order. The modulo
    // cycles below give each field a repeating spread: for example, buffer sizes run from 32 to
    // 1024 as i % 6 goes from 0 to 5.
    r.dateTime = 1700000000000 + (juce::int64) i * 61237;
    r.deviceTypeName = i % 3 == 0 ? "ASIO" : "Windows Audio (Exclusive Mode)";
    r.deviceName = "Interface " + juce::String (i % 97) + (i % 2 == 0 ? " USB" : " Thunderbolt");
    r.measurementType = i % 4;
    r.sampleRateHz = i % 2 == 0 ? 48000.0 : 44100.0;
    r.bufferSizeSamples = 32 << (i % 6);
    r.deviceInputLatencySamples = 100 + i % 50;
    r.deviceOutputLatencySamples = 120 + i % 70;
    r.latencySamples = 300 + i % 400;
    r.returnLevelDb = -3.0f - (float) (i % 100) * 0.173f;
    r.noiseFloorDb = -90.0f - (float) (i % 37) * 0.71f;
    r.correlationFactor = 50.1f - (float) (i % 13) * 1.3f;
    r.validMeasurement = i % 11 != 0;
    r.xRunOccurred = i % 17 == 0;
    r.numInputs = 1 + i % 8;
    r.numOutputs = 1 + i % 4;
    r.activeInput = juce::String (1 + i % 8);
    r.bitDepth = 24;
    // Every fifth row gets a note with quotes and angle brackets, which saving and export must
    // escape. Other notes stay empty.
    r.notes = i % 5 == 0 ? "Loopback cable " + juce::String (i) + ", \"short\" <patch>" : juce::String();
    return r;
}

juce::File benchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tarnwick-bench");
    folder.createDirectory();
    return folder;
}

std::unique_ptr<ResultTableModel> makeModel (int rows, const juce::String& name)
{
    auto file = benchFolder().getChildFile (name);
    // The file of that name is deleted before the model is built on it, so no archive from an
    // earlier run is present.
    file.deleteFile();
    auto model = std::make_unique<ResultTableModel> (file);
    model->results.ensureStorageAllocated (rows);

    for (int i = 0; i < rows; ++i)
        model->results.add (new VexoResult (makeRow (i)));

    // A header stating column 1 as the sort column, with sortForwards 0.
    model->headerState = "<TABLELAYOUT sortedCol=\"1\" sortForwards=\"0\"/>";
    return model;
}

// What the user feels after every measurement: one row changed, the whole file rewritten.
void BM_SaveArchiveAfterOneChange (benchmark::State& state)
{
    auto model = makeModel ((int) state.range (0), "save.xml");
    // The first save is untimed, so each iteration times a save after a single note changed, with
    // the edited row cycling with n.
    model->saveArchive();
    int n = 0;

    for (auto _ : state)
    {
        model->results[n % model->getNumRows()]->notes = "edited " + juce::String (n);
        ++n;
        model->saveArchive();
    }

    state.SetLabel ((juce::String (model->getArchiveFile().getSize() / 1024) + " KiB").toStdString());
}

// The first save after a start, or after every row changed: every row formatted anew.
void BM_SaveArchiveEveryRowChanged (benchmark::State& state)
{
    auto model = makeModel ((int) state.range (0), "save-all.xml");
    int n = 0;

    for (auto _ : state)
    {
        ++n;

        // Setting bitDepth to the new n makes every row differ from the last save.
        for (auto* r : model->results)
            r->bitDepth = n;

        model->saveArchive();
    }
}

// The plain way with the framework's elements, for comparison.
void BM_SaveArchiveFrameworkElements (benchmark::State& state)
{
    auto model = makeModel ((int) state.range (0), "save-framework.xml");

    for (auto _ : state)
    {
        juce::XmlElement root ("Log_Table_Data_Archive");
        auto* header = root.createNewChildElement ("TABLE_HEADER");
        header->setAttribute ("state", model->headerState);
        auto* rows = root.createNewChildElement ("ROWS");

        // Walking from the last row and prepending keeps the rows in order, with each child going
        // in at the head of the list.
        for (int i = model->getNumRows(); --i >= 0;)
            rows->prependChildElement (ResultTableModel::resultToXml (*model->results[i]).release());

        root.writeTo (model->getArchiveFile());
    }
}

void BM_LoadArchive (benchmark::State& state)
{
    // This first model only supplies the path. The second model below writes the archive to that
    // same file, and its scope ends before timing starts.
    auto file = makeModel ((int) state.range (0), "load.xml")->getArchiveFile();

    {
        auto model = makeModel ((int) state.range (0), "load.xml");
        model->saveArchive();
    }

    for (auto _ : state)
    {
        ResultTableModel model (file);
        benchmark::DoNotOptimize (model.getNumRows());
    }
}

// The way archives were read before, through the framework's parser and elements, on the same
// file as BM_LoadArchive.
void BM_LoadArchiveThroughFrameworkElements (benchmark::State& state)
{
    auto model = makeModel ((int) state.range (0), "load-framework.xml");
    model->saveArchive();

    for (auto _ : state)
    {
        auto root = juce::XmlDocument (model->getArchiveFile()).getDocumentElement();
        juce::OwnedArray<VexoResult> rows;

        if (auto* r = root->getChildByName ("ROWS"))
            for (auto* row : r->getChildIterator())
                rows.add (ResultTableModel::resultFromXml (*row).release());

        benchmark::DoNotOptimize (rows.size());
    }
}

void sortBenchmark (benchmark::State& state, int columnId)
{
    auto model = makeModel (10000, "sort.xml");
    const auto index = model->indexOfColumnId (columnId);
    // A fixed seed gives every run the same shuffles. Shuffling untimed means each timed sort
    // starts from a mixed order rather than the previous sort's result.
    std::mt19937 shuffler (42);

    for (auto _ : state)
    {
        state.PauseTiming();
        std::shuffle (model->results.begin(), model->results.end(), shuffler);
        state.ResumeTiming();
        model->sort (index, false);
    }
}

void BM_SortByDateTime (benchmark::State& state) { sortBenchmark (state, 1); }
void BM_SortByDevice (benchmark::State& state) { sortBenchmark (state, 3); }

void BM_ToCsv (benchmark::State& state)
{
    auto model = makeModel ((int) state.range (0), "csv.xml");

    // DoNotOptimize keeps the returned text, so the export is not dropped as unused.
    for (auto _ : state)
        benchmark::DoNotOptimize (model->toCsv());
}
} // namespace

// Row counts of 1000 and 10000 show how each cost grows with the archive.
BENCHMARK (BM_SaveArchiveAfterOneChange)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveArchiveEveryRowChanged)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveArchiveFrameworkElements)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadArchive)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadArchiveThroughFrameworkElements)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SortByDateTime)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SortByDevice)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ToCsv)->Arg (10000)->Unit (benchmark::kMillisecond);
namespace
{
// Times parsing alone, without converting rows, which separates the parser's cost from the
// conversion in BM_LoadArchiveThroughFrameworkElements.
void BM_ParseArchiveWithFrameworkOnly (benchmark::State& state)
{
    auto model = makeModel (10000, "parse.xml");
    model->saveArchive();

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::XmlDocument (model->getArchiveFile()).getDocumentElement());
}
} // namespace
BENCHMARK (BM_ParseArchiveWithFrameworkOnly)->Unit (benchmark::kMillisecond);
