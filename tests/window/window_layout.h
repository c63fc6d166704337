#pragma once

#include "window_harness.h"

// Where a user finds things in the window, in design pixels (880 by 386 at
// scale 1), and the colours the pixel checks look for. The tests drive the
// window from this map the way a user's hand knows the window.
namespace window_test::layout
{
inline constexpr int designWidth = 880;
inline constexpr int designHeight = 386;

inline const juce::Colour background{0xFF282828};
inline const juce::Colour white{0xFFDCDCDC};
inline const juce::Colour grey{0xFF505050};
inline const juce::Colour yellow{0xFFD9E360};
inline const juce::Colour darker{0xFF222222};

// The canvas sits at y 42; its grid starts at x 84 with 24 pixels per step.
inline constexpr int canvasY = 42;
inline constexpr int gridX = 84;
inline constexpr int stepPitch = 24;
inline constexpr int levelTop = canvasY + 44; // the Level lane, 140 pixels high
inline constexpr int levelHeight = 140;
inline constexpr int polarityY = canvasY + 44 + 152 + 8;
inline constexpr int divisionsY = canvasY + 44 + 178 + 8;
inline constexpr int typeY = canvasY + 44 + 204 + 8;
inline constexpr int stepNumberY = canvasY + 28;

inline int stepCentreX(int step)
{
    return gridX + step * stepPitch + 11;
}
// The y of a level in the Level lane.
inline int levelY(float level)
{
    return levelTop + juce::roundToInt((1.0f - level) * static_cast<float>(levelHeight));
}
inline juce::Rectangle<int> levelCell(int step)
{
    return {gridX + step * stepPitch, levelTop - 1, 22, levelHeight + 2};
}

inline const juce::Rectangle<int> canvas{0, 42, 880, 272};
inline const juce::Rectangle<int> patternSelector{28, 334, 176, 20};
inline const juce::Rectangle<int> menuButton{212, 334, 35, 20};
inline const juce::Rectangle<int> ratioSelector{259, 333, 64, 23};
inline const juce::Rectangle<int> swingSlider{345, 341, 110, 20};
inline const juce::Rectangle<int> shapeSlider{477, 341, 110, 20};
inline const juce::Rectangle<int> lagSlider{609, 341, 110, 20};
inline const juce::Rectangle<int> depthSlider{741, 341, 110, 20};
inline const juce::Rectangle<int> menu{259, 327, 594, 34};
inline const juce::Rectangle<int> scaleDown{0, 0, 20, 20};
inline const juce::Rectangle<int> scaleUp{860, 366, 20, 20};
inline const juce::Rectangle<int> presetName{200, 15, 480, 20};
inline const juce::Rectangle<int> previousButton{769, 16, 20, 20};
inline const juce::Rectangle<int> nextButton{794, 16, 20, 20};
inline const juce::Rectangle<int> browseButton{819, 16, 20, 20};
inline const juce::Rectangle<int> saveButton{846, 16, 20, 20};

// The centre of pattern box k (1 to 8) in the pattern selector.
inline juce::Point<int> patternBox(int k)
{
    const float slot = (176.0f - 4.0f) * 0.125f;
    return {28 + juce::roundToInt(2.0f + (static_cast<float>(k) - 0.5f) * slot), 334 + 10};
}

// Design pixels to window pixels at a scale.
inline juce::Point<int> at(juce::Point<int> design, float scale)
{
    return {static_cast<int>(static_cast<float>(design.x) * scale),
            static_cast<int>(static_cast<float>(design.y) * scale)};
}
inline juce::Rectangle<int> at(juce::Rectangle<int> design, float scale)
{
    return design.toFloat().transformedBy(juce::AffineTransform::scale(scale)).getSmallestIntegerContainer();
}

// Draws a pattern a user might make: falling ramps of levels over groups of four
// steps, a few shapes and polarities changed.
inline void drawDemoPattern(Pointer& pointer, float scale)
{
    for (int step = 0; step < 32; ++step)
    {
        const float level = 1.0f - 0.22f * static_cast<float>(step % 4) - (step % 8 >= 4 ? 0.1f : 0.0f);
        const auto p = at(juce::Point<int>(stepCentreX(step), levelY(level)), scale);
        pointer.click(p.x, p.y);
    }
    for (int step : {2, 3, 10, 11, 18, 26, 27})
    {
        const auto p = at(juce::Point<int>(stepCentreX(step), typeY), scale);
        pointer.click(p.x, p.y);  // flat becomes a ramp
        juce::Thread::sleep(450); // not a double click
        pointer.click(p.x, p.y);  // and then the steep curve
    }
    for (int step : {6, 7, 14, 22, 30})
    {
        const auto p = at(juce::Point<int>(stepCentreX(step), divisionsY), scale);
        pointer.click(p.x, p.y);
    }
}

// Steps through the presets with the preset strip's previous button, as a user would,
// until `loaded` says the wanted one is the current preset (at scale 1).
inline bool stepToPreset(Pointer& pointer, const std::function<bool()>& loaded)
{
    for (int click = 0; click < 20; ++click)
    {
        if (loaded())
            return true;
        pointer.click(previousButton.getCentreX(), previousButton.getCentreY());
        juce::Thread::sleep(450); // not a double click
    }
    return loaded();
}
} // namespace window_test::layout
