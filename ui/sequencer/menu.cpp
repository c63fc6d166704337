/*
 * Draws a centred strip of text buttons and runs a pattern command as soon as one is pressed. The
 * parameter listener keeps the selected pattern number up to date, and runCommand turns it into an
 * index into the sequencer data. Layout fills the item positions that painting, hit testing and
 * tooltips share. Each press passes through runCommand, which records it for undo and announces it
 * only if a stored value changed.
 */
#include "ui/sequencer/menu.h"

#include "ui/control_texts.h"
#include "ui/fonts.h"
#include "ui/palette.h"

#include <cmath>

namespace morlane
{
Morlane_Menu::Morlane_Menu(juce::AudioProcessorValueTreeState& state, const juce::String& patternParameterID)
    : patternAttachment(state, patternParameterID), items{"Copy",   "Paste",     "Reset", "Trim",  "Invert", "Reverse",
                                                          "Evolve", "Randomize", "Left",  "Right", "Loop"}
{
    setColour(backgroundColourId, Colours::grey);
    setColour(foregroundColourId, Colours::white);
    patternAttachment.setListener(this);
}

// Detaches the listener first, so that no parameter change can reach this object while its members
// are being destroyed.
Morlane_Menu::~Morlane_Menu()
{
    patternAttachment.setListener(nullptr);
}

void Morlane_Menu::parameterChanged(juce::RangedAudioParameter* parameter, float value)
{
    if (parameter != nullptr && parameter->getParameterID() == patternAttachment.getParameterID())
    {
        patternNumber = value;
        repaint();
    }
}

// Items sit side by side without gaps, each its text's width plus 22, centred as a group.
void Morlane_Menu::layoutItems()
{
    const auto& font = Fonts::menu();
    float total = 0.0f;
    for (int i = 0; i < numItems; ++i)
    {
        // Widths are rounded up before the padding: a text 30.2 wide gives 31 + 22 = 53.
        itemWidth[i] = std::ceil(font.getStringWidthFloat(items[i])) + 22.0f;
        total += itemWidth[i];
    }
    // With 700 of items in a strip 800 wide, the first starts at 50. In a strip narrower than the
    // items x is negative, and the group overhangs both ends equally.
    float x = (static_cast<float>(getWidth()) - total) / 2.0f;
    for (int i = 0; i < numItems; ++i)
    {
        itemX[i] = x;
        x += itemWidth[i];
    }
}

juce::Rectangle<float> Morlane_Menu::getItemArea(int item) const
{
    if (item < 0 || item >= numItems)
        return {};
    return {itemX[item], 0.0f, itemWidth[item], static_cast<float>(getHeight())};
}

void Morlane_Menu::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.fillAll(Colours::background);
    g.setColour(Colours::darker);
    g.fillRoundedRectangle(bounds, 12.0f);

    layoutItems();
    g.setFont(Fonts::menu());
    for (int i = 0; i < numItems; ++i)
    {
        g.setColour(findColour(i == pressedItem ? backgroundColourId : foregroundColourId));
        g.drawText(items[i],
                   juce::Rectangle<float>(std::trunc(itemX[i]), -1.0f, std::trunc(itemWidth[i]), bounds.getHeight()),
                   juce::Justification::centred, true);
    }
}

// The layout only depends on the width, so presses before the first paint hit the items it will draw.
void Morlane_Menu::resized()
{
    layoutItems();
}

// Both edges count as inside, so a point exactly on the border of two items goes to the left one,
// which is tested first. Returns -1 beside the items.
int Morlane_Menu::itemAt(float x) const noexcept
{
    for (int i = 0; i < numItems; ++i)
        if (itemX[i] <= x && x <= itemX[i] + itemWidth[i])
            return i;
    return -1;
}

void Morlane_Menu::mouseDown(const juce::MouseEvent& event)
{
    const int item = itemAt(event.position.x);
    if (item >= 0)
        pressedItem = item;
    runCommand(pressedItem);
    repaint();
}

juce::String Morlane_Menu::getTooltip()
{
    return getTooltipAt(getMouseXYRelative().toFloat());
}

juce::String Morlane_Menu::getTooltipAt(juce::Point<float> position) const
{
    return menuItemTooltip(itemAt(position.x), clipboardEmpty);
}

// The command already ran on the press; the release only ends the highlight.
void Morlane_Menu::mouseUp(const juce::MouseEvent&)
{
    pressedItem = -1;
    repaint();
}

void Morlane_Menu::runCommand(int item)
{
    // This check also covers the -1 of a press beside the items, before the number is used as an
    // index into items.
    if (sequencerData == nullptr || item < 0 || item >= numItems)
        return;

    auto& data = *sequencerData;
    const int p = patternIndexFor(patternNumber);
    bool changed = false;
    // The step takes the item's text as its name. The recording below lives until the function
    // returns, so it is still open when onPatternEdited runs.
    if (editHistory != nullptr)
        editHistory->beginStep(items[item]);
    const EditHistory::Recording recording(editHistory);
    switch (item)
    {
    case copyItem:
        copyPattern(data, p, clipboard, clipboardLength);
        clipboardEmpty = false;
        break;
    // Until the first Copy the clipboard holds only zeros, which must not overwrite the pattern.
    case pasteItem:
        if (!clipboardEmpty)
            changed = pastePattern(data, p, clipboard, clipboardLength);
        break;
    case resetItem:
        changed = resetPattern(data, p);
        break;
    case trimItem:
        changed = trimPattern(data, p);
        break;
    case invertItem:
        changed = invertPattern(data, p);
        break;
    case reverseItem:
        changed = reversePattern(data, p);
        break;
    case evolveItem:
        changed = evolvePattern(data, p);
        break;
    case randomizeItem:
        changed = randomizePattern(data, p);
        break;
    case leftItem:
        changed = rotatePatternLeft(data, p);
        break;
    case rightItem:
        changed = rotatePatternRight(data, p);
        break;
    case loopItem:
        changed = loopPattern(data, p);
        break;
    default:
        break;
    }
    if (changed && onPatternEdited)
        onPatternEdited();
}
} // namespace morlane
