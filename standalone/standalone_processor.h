#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace morlane
{
// The plug-in's processor as the Standalone plays it: made as the Standalone's
// (its wrapper type), with the parameters' gestures in its edit history, since
// no host is there to undo them; with the sidechain bus, which the player feeds
// from the device's live input while a file loop plays.
std::unique_ptr<juce::AudioProcessor> createStandaloneProcessor();
} // namespace morlane
