#include "support/SimulatedLoopbackDeviceType.h"

SimulatedLoopbackDeviceType::SimulatedLoopbackDeviceType (const juce::String& deviceTypeName,
                                                          const juce::StringArray& names,
                                                          const SimulatedLoopbackDevice::Settings& initialSettings)
    : juce::AudioIODeviceType (deviceTypeName)
    , settings (initialSettings)
    , deviceNames (names)
{
}

void SimulatedLoopbackDeviceType::setDeviceNames (const juce::StringArray& newNames)
{
    deviceNames = newNames;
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
    const auto name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    if (! deviceNames.contains (name))
        return nullptr;

    return new SimulatedLoopbackDevice (name, getTypeName(), settings);
}
