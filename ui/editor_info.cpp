#include "ui/editor_info.h"

#include "engine/number_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morlane
{
float sanitiseEditorScale(double storedScale, float minimumScale, float maximumScale)
{
    if (!std::isfinite(storedScale))
        return 1.0f;
    // Clamped as a double first: a huge finite value does not fit a float.
    return static_cast<float>(
        juce::jlimit(static_cast<double>(minimumScale), static_cast<double>(maximumScale), storedScale));
}

float fitEditorScale(float wanted, juce::Point<int> topLeft, juce::Rectangle<int> area, const Morlane_EditorInfo& info)
{
    const auto fits = [&](float scale)
    {
        Morlane_EditorInfo sized = info;
        sized.scale = scale;
        return topLeft.x + sized.scaledWidth() <= area.getRight() &&
               topLeft.y + sized.scaledHeight() <= area.getBottom();
    };
    float scale = wanted;
    while (scale > info.minimumScale && !fits(scale))
        // Kept on the steps' grid, as the buttons step it.
        scale = std::max(info.minimumScale, std::round((scale - info.scaleStep) / info.scaleStep) * info.scaleStep);
    return scale;
}

float readEditorScale(PreferenceManager& preferences, const Morlane_EditorInfo& limits)
{
    double stored = preferences.getPreference(kEditorScaleKey, 1.0);
    // The store reads text that is not a finite number ("nan", "inf") as 0, like
    // "abc", which would open the smallest window; non-finite text instead gives
    // the default. Only when the store has read the file (a second default comes
    // back unchanged, so the key was found in a readable file) and gave 0 is the
    // stored text itself looked at.
    if (stored == 0.0 && preferences.getPreference(kEditorScaleKey, -1.0) == 0.0)
        if (auto* settings = preferences.properties.getUserSettings())
            if (!std::isfinite(readNumber(settings->getValue(kEditorScaleKey))))
                stored = std::numeric_limits<double>::quiet_NaN();
    return sanitiseEditorScale(stored, limits.minimumScale, limits.maximumScale);
}
} // namespace morlane
