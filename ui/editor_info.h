#pragma once

#include "state/preference_manager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// The window's design size and user scale. Owned by the host-facing editor and
// shared by reference with the content component, which changes the scale.
struct Morlane_EditorInfo
{
    juce::Component* editor = nullptr; // the component whose size follows the scale
    int width = 880;                   // design width of the content
    int height = 386;                  // design height of the content
    float scale = 1.0f;
    float scaleStep = 0.1f;
    float minimumScale = 0.8f;
    float maximumScale = 2.0f;

    // The window size at the current scale: products in float, truncated.
    int scaledWidth() const { return static_cast<int>(static_cast<float>(width) * scale); }
    int scaledHeight() const { return static_cast<int>(static_cast<float>(height) * scale); }
};

// A scale read from the preference file, made safe to size a window with:
// anything that is not a finite number gives 1.0, the rest is clamped to the
// limits.
float sanitiseEditorScale(double storedScale, float minimumScale = 0.8f, float maximumScale = 2.0f);

// The largest scale, from the wanted one down in scale steps (never below the
// minimum), at which a window of the design size whose top left corner lies
// at topLeft fits in the area: its right and bottom edges inside.
float fitEditorScale(float wanted, juce::Point<int> topLeft, juce::Rectangle<int> area, const Morlane_EditorInfo& info);

// The preference that keeps the window scale for every instance.
inline const juce::String kEditorScaleKey{"EditorScale"};
// Whether the canvas shows the envelope heard and the audio behind the steps (1 or 0; shown when absent).
inline const juce::String kShowEnvelopeKey{"ShowEnvelope"};
inline const juce::String kShowAudioKey{"ShowAudio"};

// The stored window scale, made safe: absent or unreadable gives 1.0, text
// that is not a finite number gives 1.0, the rest is clamped to the limits.
float readEditorScale(PreferenceManager& preferences, const Morlane_EditorInfo& limits);
} // namespace morlane
