/*
 * Draws the embedded vector icon, centred and in proportion, into a transparent square image of
 * the given size; if the data cannot be parsed, the image stays empty.
 */
#include "standalone/application_icon.h"

#include <pulsane_icon_data.h>

namespace morlane
{
juce::Image applicationIcon(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    if (auto drawable = juce::Drawable::createFromImageData(PulsaneIconData::pulsanev3_svg,
                                                            static_cast<size_t>(PulsaneIconData::pulsanev3_svgSize)))
    {
        juce::Graphics g(image);
        drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    return image;
}
} // namespace morlane
