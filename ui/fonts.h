#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's font roles, all made from the embedded typeface. They are built
// once per process, on first use (on the message thread, after the framework
// is initialised), and shared by every window of every instance.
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
