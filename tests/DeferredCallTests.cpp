#include "app/AboutComponent.h"
#include "app/MainTab.h"
#include "app/TabComponent.h"
#include "engine/SweepTester.h"
#include "support/DeferredCallProbe.h"
#include "support/MessagePump.h"
#include "support/SimulatedLoopbackDeviceType.h"

#include <gtest/gtest.h>

namespace
{
bool hasDeviceSelector (juce::Component& tab)
{
    for (auto* child : tab.getChildren())
        if (dynamic_cast<juce::AudioDeviceSelectorComponent*> (child) != nullptr)
            return true;

    return false;
}
} // namespace

// Each component that defers a call to itself, deleted before the call comes due, with the delay
// its own code uses: a delay copied here would let a longer one in the code through unseen. (The
// window's case runs with the application object, in its own tests.)
TEST (DeferredCalls, AComponentDeletedBeforeItsCallIsDueIsLeftAlone)
{
    // The Main tab's device manager and engine, shared with a tab that stays.
    juce::AudioDeviceManager manager;
    manager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType>());
    manager.setCurrentAudioDeviceType ("Simulated Loopback", true);
    SweepTester engine (nullptr, manager);
    MainTab stayingTab (manager, engine);

    struct Case
    {
        const char* component;
        int delayMs;
        std::function<void (DeferredCallProbe&)> create;
    };

    const Case cases[] = {
        { "About tab", AboutComponent::creditsFillDelayMs, [] (DeferredCallProbe& probe)
          { probe.create<AboutComponent>().setSize (840, 466); } },
        { "Main tab", MainTab::deviceSelectorDelayMs, [&] (DeferredCallProbe& probe)
          { probe.create<MainTab> (manager, engine); } },
        { "tab container", TabComponent::deviceResetDelayMs, [] (DeferredCallProbe& probe)
          {
              probe.create<TabComponent> ([] (juce::AudioDeviceManager& containerManager)
                                          { containerManager.addAudioDeviceType (std::make_unique<SimulatedLoopbackDeviceType> ("ASIO")); });
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.component);
        DeferredCallProbe probe;
        c.create (probe);
        probe.destroy();

        ASSERT_TRUE (pumpPastCallsDueWithin (c.delayMs));
        EXPECT_TRUE (probe.isLeftAlone());
    }

    // The guard spares the tab that stays: it still gets its selector.
    EXPECT_TRUE (pumpUntil ([&]
                            { return hasDeviceSelector (stayingTab); },
                            5000));
}
