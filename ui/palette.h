#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the window draws with. The dark twins are the plain colour at
// alpha 0x28, used for fills and tracks under it.
namespace morlane::Colours
{
inline const juce::Colour background{0xFF282828};
inline const juce::Colour light{0xFF646464};
inline const juce::Colour grey{0xFF505050};
inline const juce::Colour dark{0xFF343434};
inline const juce::Colour darker{0xFF222222};
inline const juce::Colour black{0xFF161616};
inline const juce::Colour highlight1{0x74DCDCDC};
inline const juce::Colour highlight2{0x0DDCDCDC};
inline const juce::Colour white{0xFFDCDCDC};
inline const juce::Colour darkWhite{0x28DCDCDC};
inline const juce::Colour red{0xFFE65758};
inline const juce::Colour darkRed{0x28E65758};
inline const juce::Colour orange{0xFFF4824B};
inline const juce::Colour darkOrange{0x28F4824B};
inline const juce::Colour yellow{0xFFD9E360};
inline const juce::Colour darkYellow{0x28D9E360};
inline const juce::Colour green{0xFF7FEE48};
inline const juce::Colour darkGreen{0x287FEE48};
inline const juce::Colour blue{0xFF52B4EB};
inline const juce::Colour darkBlue{0x2852B4EB};
} // namespace morlane::Colours
