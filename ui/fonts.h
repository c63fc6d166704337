#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's font roles, all made from the embedded typeface. They are built
// once, on first use after the framework is initialised, shared by every window
// of every instance, and released when the framework shuts down. A reference
// stays valid for as long as the framework runs; paint code selects a role by
// calling its function each time rather than keeping the reference.
namespace morlane::Fonts
{
const juce::Font& DINosaurBook();
const juce::Font& DINosaurBold();
const juce::Font& title();
const juce::Font& toggle();
const juce::Font& time();
const juce::Font& label();
const juce::Font& menu();
const juce::Font& pattern();
const juce::Font& step();
const juce::Font& bold();
} // namespace morlane::Fonts
