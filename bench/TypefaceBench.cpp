#include "gui/EmbeddedFonts.h"
#include "gui/FreeTypeFace.h"
#include "gui/FreeTypeFacesImplementation.h"
#include "gui/FreeTypeHintedFace.h"
#include "gui/VexoLookAndFeel.h"

#include <TarnwickBinaryData.h>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace
{
const void* const openSansData = TarnwickBinaryData::OpenSansRegular_ttf;
const int openSansSize = TarnwickBinaryData::OpenSansRegular_ttfSize;

/** The registry announces every typeface on the debug output; keep that out of the report. */
class QuietDebugOutput
{
public:
    QuietDebugOutput()
    {
        std::cerr.flush();
        saved = dup (STDERR_FILENO);
        const auto devNull = open ("/dev/null", O_WRONLY);
        dup2 (devNull, STDERR_FILENO);
        close (devNull);
    }

    ~QuietDebugOutput()
    {
        std::cerr.flush();
        dup2 (saved, STDERR_FILENO);
        close (saved);
    }

private:
    int saved = -1;
};
} // namespace

// Face open, scaling and the kerning-table walk over the character map.
static void BM_CreateUnhintedTypeface (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::Typeface::Ptr typeface (new Gui::FreeTypeFace (5.0f, 20.0f, openSansData, openSansSize));
        benchmark::DoNotOptimize (typeface.get());
    }
}
BENCHMARK (BM_CreateUnhintedTypeface)->Unit (benchmark::kMicrosecond);

// As above, plus setting FreeType's character size for the auto-hinter.
static void BM_CreateHintedTypeface (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::Typeface::Ptr typeface (new Gui::FreeTypeHintedFace (14.0f, openSansData, openSansSize));
        benchmark::DoNotOptimize (typeface.get());
    }
}
BENCHMARK (BM_CreateHintedTypeface)->Unit (benchmark::kMicrosecond);

// What the framework's typeface cache pays on a miss: the look-and-feel's route to a new typeface.
static void BM_LookAndFeelCreatesTypefaceForDefaultFont (benchmark::State& state)
{
    Gui::FreeTypeFacesImplementation::deleteInstance();
    Gui::VexoLookAndFeel lookAndFeel;
    const juce::Font font ((float) state.range (0));

    {
        const QuietDebugOutput quiet;

        for (auto _ : state)
        {
            auto typeface = lookAndFeel.getTypefaceForFont (font);
            benchmark::DoNotOptimize (typeface.get());
        }
    }

    Gui::FreeTypeFacesImplementation::deleteInstance();
}
BENCHMARK (BM_LookAndFeelCreatesTypefaceForDefaultFont)->Arg (14)->Arg (30)->Unit (benchmark::kMicrosecond);

// A fresh typeface measuring its first line: every glyph loaded from FreeType and converted. The
// framework's glyph cache is keyed by font, not typeface, so drawing would not show this cost.
static void BM_LoadLineOfGlyphsWithNewTypeface (benchmark::State& state)
{
    const auto height = (float) state.range (0);
    const auto hinted = height >= Gui::minHintedFontHeight && height <= Gui::maxHintedFontHeight;
    const juce::String line ("Latency 1234 samples (26.3 ms), driver 512");

    for (auto _ : state)
    {
        juce::Typeface::Ptr typeface (hinted ? static_cast<Gui::FreeTypeFace*> (new Gui::FreeTypeHintedFace (height, openSansData, openSansSize))
                                             : new Gui::FreeTypeFace (5.0f, 20.0f, openSansData, openSansSize));
        benchmark::DoNotOptimize (typeface->getStringWidth (line));
    }
}
BENCHMARK (BM_LoadLineOfGlyphsWithNewTypeface)->Arg (14)->Arg (30)->Unit (benchmark::kMicrosecond);

// Steady state: a line of the default font through the look-and-feel, typefaces and glyphs cached.
static void BM_DrawLineOfDefaultFont (benchmark::State& state)
{
    Gui::FreeTypeFacesImplementation::deleteInstance();
    Gui::VexoLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    const juce::Font font ((float) state.range (0));
    juce::Image image (juce::Image::ARGB, 600, 40, true);

    {
        const QuietDebugOutput quiet;

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawSingleLineText ("Latency 1234 samples (26.3 ms), driver 512", 2, 30);
        }
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
    Gui::FreeTypeFacesImplementation::deleteInstance();
}
BENCHMARK (BM_DrawLineOfDefaultFont)->Arg (14)->Arg (30)->Unit (benchmark::kMicrosecond);
