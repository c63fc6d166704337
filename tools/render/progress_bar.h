#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// A one-line progress bar on standard error: percent, elapsed and remaining
// time. It draws only when enabled (standard error is a terminal and the user
// did not ask for quiet), at most ten times a second.
class ProgressBar
{
public:
    explicit ProgressBar(bool enabled);

    void update(double fraction);
    void finish();

    // Standard error is a terminal.
    static bool standardErrorIsTerminal();

private:
    void draw(double fraction);

    bool enabled;
    bool drawn = false;
    juce::uint32 started;
    juce::uint32 lastDrawn = 0;
};
} // namespace morlane
