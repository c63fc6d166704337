/*
 * Keeps a drawing as pixels at device scale and copies back just the tiles that hold ink. The
 * calls run in order: fit sizes the bitmap and empties the tile map, render repaints areas and has
 * findInk refresh that map, and draw copies the resulting rectangles. All three share the scale
 * fit stored, so a change of size or scale discards the picture and everything must be rendered
 * again.
 */
#include "ui/sequencer/ink_picture.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
bool InkPicture::fit(juce::Rectangle<int> bounds, float newScale)
{
    // Rounded outwards so that a partly covered last pixel has room: 101 wide at scale 1.25 is
    // 126.25, so 127 pixels.
    const auto size = (bounds.toFloat() * newScale).getSmallestIntegerContainer();
    if (image.isValid() && newScale == scale && image.getWidth() == size.getWidth() &&
        image.getHeight() == size.getHeight())
        return false;
    scale = newScale;
    image = juce::Image(juce::Image::ARGB, std::max(1, size.getWidth()), std::max(1, size.getHeight()), true,
                        juce::SoftwareImageType());
    tile = std::max(1, static_cast<int>(std::lround(kTileSize * scale)));
    // Rounded up, so the last tile may overhang the image: 127 pixels in tiles of 5 give 26
    // columns, reaching 130.
    columns = (image.getWidth() + tile - 1) / tile;
    rows = (image.getHeight() + tile - 1) / tile;
    inkAt.assign(static_cast<size_t>(columns * rows), 0);
    inked.clear();
    return true;
}

void InkPicture::render(const juce::RectangleList<float>& areas, const Painter& paint)
{
    if (!image.isValid())
        return;
    juce::RectangleList<int> pixels;
    // Whole pixels, so that clearing and painting cover exactly the same set; otherwise
    // translucent edges would build up or be lost.
    for (const auto& area : areas)
        pixels.add((area * scale).getSmallestIntegerContainer().getIntersection(image.getBounds()));
    if (pixels.isEmpty())
        return;
    for (const auto& r : pixels)
        image.clear(r);
    {
        juce::Graphics g(image);
        // Clipped before the transform is added, because these rectangles are already in device
        // pixels.
        g.reduceClipRegion(pixels);
        g.addTransform(juce::AffineTransform::scale(scale));
        paint(g, g.getClipBounds().toFloat());
    }
    findInk(pixels);
}

void InkPicture::findInk(const juce::RectangleList<int>& changed)
{
    // Every tile the change touched is looked at whole again: any pixel with some alpha is ink.
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    const int width = image.getWidth();
    const int height = image.getHeight();
    for (const auto& r : changed)
        for (int ty = r.getY() / tile; ty <= (r.getBottom() - 1) / tile; ++ty)
            for (int tx = r.getX() / tile; tx <= (r.getRight() - 1) / tile; ++tx)
            {
                const int x0 = tx * tile;
                const int count = std::min(x0 + tile, width) - x0;
                // The pixels are OR-ed together: the top byte, taken as alpha, stays zero only if
                // it is zero in each of them. Rows stop at the first ink.
                juce::uint32 any = 0;
                for (int y = ty * tile; y < std::min((ty + 1) * tile, height) && (any & 0xff000000u) == 0; ++y)
                {
                    const auto* line = reinterpret_cast<const juce::PixelARGB*>(pixels.getPixelPointer(x0, y));
                    for (int x = 0; x < count; ++x)
                        any |= line[x].getNativeARGB();
                }
                inkAt[static_cast<size_t>(ty * columns + tx)] = (any & 0xff000000u) != 0 ? 1 : 0;
            }

    // Runs of inked tiles along each row of tiles, a run continued downwards while the row below
    // has the same one: few areas, none overlapping.
    inked.clear();
    std::vector<juce::Rectangle<int>> open, next;
    const auto bounds = image.getBounds();
    // One pass beyond the last row finds no runs, which flushes the rectangles still open.
    for (int ty = 0; ty <= rows; ++ty)
    {
        next.clear();
        for (int tx = 0; ty < rows && tx < columns;)
        {
            if (inkAt[static_cast<size_t>(ty * columns + tx)] == 0)
            {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < columns && inkAt[static_cast<size_t>(ty * columns + tx)] != 0)
                ++tx;
            const juce::Rectangle<int> run(start * tile, ty * tile, (tx - start) * tile, tile);
            const auto above = std::find_if(open.begin(), open.end(),
                                            [&run](const juce::Rectangle<int>& o)
                                            { return o.getX() == run.getX() && o.getRight() == run.getRight(); });
            if (above != open.end())
            {
                next.push_back(above->withBottom(run.getBottom()));
                // Taken out once continued, so what remains in the open list has ended and can be
                // stored.
                open.erase(above);
            }
            else
            {
                next.push_back(run);
            }
        }
        for (const auto& done : open)
            inked.addWithoutMerging(done.getIntersection(bounds));
        std::swap(open, next);
    }
}

void InkPicture::draw(juce::Graphics& g) const
{
    // Also covers a picture never fitted, whose zero scale would be divided by below.
    if (inked.isEmpty())
        return;
    const auto clip = (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer();
    // A pure translation onto whole device pixels copies the pixels as they are; the lowest
    // resampling quality keeps it so where the origin lies between two.
    const juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.setOpacity(1.0f);
    for (const auto& r : inked)
    {
        const auto area = r.getIntersection(clip);
        if (area.isEmpty())
            continue;
        // The inverse scale cancels the component's own: pixel 10 at scale 1.25 is placed at 8,
        // which lands on device pixel 10 again.
        g.drawImageTransformed(
            image.getClippedImage(area),
            juce::AffineTransform::translation(static_cast<float>(area.getX()), static_cast<float>(area.getY()))
                .scaled(1.0f / scale));
    }
}
} // namespace morlane
