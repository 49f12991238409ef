#pragma once

#include "engine/SweepTester.h"

/** Reaches into the engine for tests and benchmarks: arms it on a device that need not run,
    lets the caller fill the capture, and runs the analysis directly. */
struct SweepTesterTestAccess
{
    /** Starts the engine on device (as the device manager would) and arms a run. */
    static void arm (SweepTester& engine, juce::AudioIODevice& device)
    {
        engine.audioDeviceAboutToStart (&device);
        engine.startMeasurement();
    }

    static juce::AudioBuffer<float>& capture (SweepTester& engine) { return engine.captureBuffer; }
    static const juce::AudioBuffer<float>& testSignal (SweepTester& engine) { return engine.testSignal; }
    static int testPatternStart (const SweepTester& engine) { return engine.testPatternStart; }
    static int captureLength (const SweepTester& engine) { return engine.captureLengthSamples; }
    static bool isRunning (const SweepTester& engine) { return engine.measurementRunning.load(); }

    /** Ends the armed run and analyses the capture as it stands. */
    static VexoResult analyse (SweepTester& engine, bool xRunDuringTest = false)
    {
        engine.stopTimer();
        engine.measurementRunning = false;
        engine.xRunDuringTest = xRunDuringTest;
        return engine.analyseCapture();
    }

    static void logChart (const SweepTester& engine, const float* values, int numValues, int first, int numToDraw)
    {
        engine.logCorrelationChart ("chart ", values, numValues, first, numToDraw);
    }

    static juce::DynamicObject& coreAudioProperties (SweepTester& engine) { return engine.coreAudioProperties; }
    static VexoResult baseResult (SweepTester& engine) { return engine.makeBaseResult(); }
};
