#include "ui/fonts.h"

#include "pulsane_font_data.h"

#include <juce_events/juce_events.h>

namespace morlane::Fonts
{
namespace
{
juce::Font fromResource(const char* data, int size)
{
    return juce::Font(juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size)));
}

// The fonts live while the framework does: built on first use, deleted by the
// framework's shutdown together with the typeface list they were made from,
// and built again if a host starts the framework anew for a later instance.
// Static storage would outlive the framework's objects (the typefaces' cached
// glyph outlines among them) and be reported as leaked at exit.
class Set : private juce::DeletedAtShutdown
{
public:
    Set() = default;
    ~Set() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON(Set, false)

    const juce::Font book = fromResource(PulsaneFontData::TypefaceBook_otf, PulsaneFontData::TypefaceBook_otfSize);
    const juce::Font heavy = fromResource(PulsaneFontData::TypefaceBold_otf, PulsaneFontData::TypefaceBold_otfSize);
    const juce::Font step = book.withPointHeight(10.0f);
    const juce::Font label = book.withPointHeight(11.0f);
    const juce::Font bold = heavy.withPointHeight(10.0f);
    const juce::Font menu = book.withPointHeight(11.0f);
    const juce::Font pattern = book.withPointHeight(11.0f);
    const juce::Font time = book.withPointHeight(12.0f);
    const juce::Font title = book.withPointHeight(13.0f);
    const juce::Font toggle = book.withPointHeight(13.0f);

private:
    JUCE_DECLARE_NON_COPYABLE(Set)
};

JUCE_IMPLEMENT_SINGLETON(Set)

const Set& fonts()
{
    return *Set::getInstance();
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
