#include "ui/fonts.h"

#include "pulsane_font_data.h"

namespace morlane::Fonts
{
namespace
{
juce::Font fromResource(const char* data, int size)
{
    return juce::Font(juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size)));
}

struct Set
{
    juce::Font book = fromResource(PulsaneFontData::TypefaceBook_otf, PulsaneFontData::TypefaceBook_otfSize);
    juce::Font heavy = fromResource(PulsaneFontData::TypefaceBold_otf, PulsaneFontData::TypefaceBold_otfSize);
    juce::Font step = book.withPointHeight(10.0f);
    juce::Font label = book.withPointHeight(11.0f);
    juce::Font bold = heavy.withPointHeight(10.0f);
    juce::Font menu = book.withPointHeight(11.0f);
    juce::Font pattern = book.withPointHeight(11.0f);
    juce::Font time = book.withPointHeight(12.0f);
    juce::Font title = book.withPointHeight(13.0f);
    juce::Font toggle = book.withPointHeight(13.0f);
};

const Set& fonts()
{
    // Deliberately never destroyed: the typefaces must outlive every window,
    // also those a host closes during its own static teardown.
    static const Set* set = new Set();
    return *set;
}
} // namespace

const juce::Font& DINosaurBook()
{
    return fonts().book;
}
const juce::Font& DINosaurBold()
{
    return fonts().heavy;
}
const juce::Font& title()
{
    return fonts().title;
}
const juce::Font& toggle()
{
    return fonts().toggle;
}
const juce::Font& time()
{
    return fonts().time;
}
const juce::Font& label()
{
    return fonts().label;
}
const juce::Font& menu()
{
    return fonts().menu;
}
const juce::Font& pattern()
{
    return fonts().pattern;
}
const juce::Font& step()
{
    return fonts().step;
}
const juce::Font& bold()
{
    return fonts().bold;
}
} // namespace morlane::Fonts
