#include "ui/editor_info.h"

#include <cmath>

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
} // namespace morlane
