#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace morlane
{
// A picture of what a component draws that does not change from one paint to
// the next, kept at the device's pixel scale: it is rendered once, again only
// where it changed, and every paint copies the part it repaints into place, a
// pixel of the picture onto each pixel of the device. Where the component's
// origin falls between two device pixels (at some window scales) the picture
// lands on the nearer one. Only the tiles of the picture that hold ink are
// copied, so a sparse drawing costs a paint little more than its ink. Message
// thread only.
class InkPicture
{
public:
    // Tiles of this many component pixels square (at least one device pixel) are copied or skipped whole.
    static constexpr float kTileSize = 4.0f;

    // Fits the picture to a component of `bounds` (its own pixels) painted at `scale` device
    // pixels to each of its pixels; true when it was made anew, blank.
    bool fit(juce::Rectangle<int> bounds, float scale);

    // Renders the parts of the picture within `areas` (component pixels) afresh: they are cleared,
    // then `paint` draws into them in the component's coordinates, with the clip on them.
    using Painter = std::function<void(juce::Graphics&, const juce::Rectangle<float>& clip)>;
    void render(const juce::RectangleList<float>& areas, const Painter& paint);

    // Draws the picture's part that lies in the graphics' clip.
    void draw(juce::Graphics& g) const;

    // The parts of the picture a paint copies (device pixels of the picture): every pixel with ink
    // lies in one of them, and none overlaps another.
    const juce::RectangleList<int>& getInkedArea() const noexcept { return inked; }

private:
    void findInk(const juce::RectangleList<int>& changed);

    juce::Image image;
    float scale = 0.0f;
    int tile = 1;                     // device pixels
    int columns = 0, rows = 0;        // tiles
    std::vector<unsigned char> inkAt; // per tile: whether any of its pixels holds ink
    juce::RectangleList<int> inked;
};
} // namespace morlane
