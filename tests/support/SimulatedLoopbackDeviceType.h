#pragma once

#include "support/SimulatedLoopbackDevice.h"

/** A device type that makes SimulatedLoopbackDevice objects, for tests.

    Its type name is free, so "Windows Audio", "ASIO", "DirectSound" or "CoreAudio" can be
    imitated. Add it to a device manager, then open one of its devices:

        juce::AudioDeviceManager manager;
        SimulatedLoopbackDevice::Settings settings;
        settings.loopDelaySamples = 480;
        manager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType> ("ASIO", juce::StringArray { "Loopback" }, settings));
        manager.setCurrentAudioDeviceType ("ASIO", true);
        manager.initialise (1, 1, nullptr, false);   // or setAudioDeviceSetup
        auto* device = dynamic_cast<SimulatedLoopbackDevice*> (manager.getCurrentAudioDevice());

    Devices take a copy of the type's settings when they are created; change a running device
    through its own setters.
*/
class SimulatedLoopbackDeviceType : public juce::AudioIODeviceType
{
public:
    explicit SimulatedLoopbackDeviceType (const juce::String& typeName = "Simulated Loopback",
                                          const juce::StringArray& deviceNames = { "Loopback" },
                                          const SimulatedLoopbackDevice::Settings& settings = {});

    /** Settings for devices created from now on. */
    SimulatedLoopbackDevice::Settings settings;

    /** Opens the named device of the manager's current type with its first numInputs inputs and
        numOutputs outputs active. Returns the manager's error text, empty when it opened. */
    static juce::String openDevice (juce::AudioDeviceManager& manager,
                                    int numInputs = 1,
                                    int numOutputs = 1,
                                    double sampleRate = 48000.0,
                                    int bufferSize = 256,
                                    const juce::String& deviceName = "Loopback");

    /** Replaces the list of device names and tells the listeners (the device manager). */
    void setDeviceNames (const juce::StringArray& newNames);

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    juce::StringArray deviceNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedLoopbackDeviceType)
};
