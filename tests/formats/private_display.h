#pragma once

#include "support/process/spawned_process.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace formats
{
// A private X server (Xvfb) for one test; its display name stays empty when none starts.
struct PrivateDisplay
{
    PrivateDisplay();
    ~PrivateDisplay() { stop(); }
    void stop();

    std::unique_ptr<testing_support::SpawnedProcess> server;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE(PrivateDisplay)
};
} // namespace formats
