/*
 * Lists a fixed set of simulated loopback device names to a juce::AudioDeviceManager. For any
 * listed name it creates a SimulatedLoopbackDevice with a copy of the type's settings. openDevice
 * is a test shortcut that asks the manager to open one of them with the first numInputs inputs and
 * numOutputs outputs.
 */
#include "support/SimulatedLoopbackDeviceType.h"

SimulatedLoopbackDeviceType::SimulatedLoopbackDeviceType (const juce::String& deviceTypeName,
                                                          const juce::StringArray& names,
                                                          const SimulatedLoopbackDevice::Settings& initialSettings)
    : juce::AudioIODeviceType (deviceTypeName)
    , settings (initialSettings)
    , deviceNames (names)
{
}

juce::String SimulatedLoopbackDeviceType::openDevice (juce::AudioDeviceManager& manager,
                                                      int numInputs,
                                                      int numOutputs,
                                                      double sampleRate,
                                                      int bufferSize,
                                                      const juce::String& deviceName)
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = setup.inputDeviceName = deviceName;
    setup.sampleRate = sampleRate;
    setup.bufferSize = bufferSize;
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, numInputs, true);
    setup.outputChannels.setRange (0, numOutputs, true);
    // Returns the manager's error text, empty on success; the second argument makes the manager
    // treat this as the user's chosen device.
    return manager.setAudioDeviceSetup (setup, true);
}

void SimulatedLoopbackDeviceType::setDeviceNames (const juce::StringArray& newNames)
{
    deviceNames = newNames;
    // Tells listeners the list changed, which is how the manager learns of it, since
    // scanForDevices does nothing.
    callDeviceChangeListeners();
}

void SimulatedLoopbackDeviceType::scanForDevices() {}

juce::StringArray SimulatedLoopbackDeviceType::getDeviceNames (bool) const
{
    return deviceNames;
}

int SimulatedLoopbackDeviceType::getDefaultDeviceIndex (bool) const
{
    return deviceNames.isEmpty() ? -1 : 0;
}

int SimulatedLoopbackDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device != nullptr ? deviceNames.indexOf (device->getName()) : -1;
}

bool SimulatedLoopbackDeviceType::hasSeparateInputsAndOutputs() const
{
    return false;
}

juce::AudioIODevice* SimulatedLoopbackDeviceType::createDevice (const juce::String& outputDeviceName,
                                                                const juce::String& inputDeviceName)
{
    // With no separate inputs and outputs, either name identifies the device. The output name wins
    // when both are given, an unlisted name yields nullptr, and the caller owns the returned
    // device.
    const auto name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    if (! deviceNames.contains (name))
        return nullptr;

    return new SimulatedLoopbackDevice (name, getTypeName(), settings);
}
