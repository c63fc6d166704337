#pragma once

#include "engine/sequencer_data.h"
#include "state/edit_history.h"
#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"
#include "ui/sequencer/pattern_commands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morlane
{
// The sequence menu: a strip of eleven whole-pattern commands that act, on the
// press, on the pattern "PatternNumber" selects. It keeps its own clipboard of
// one pattern for Copy and Paste, which lives as long as the window. Each
// command that changes the pattern is one step of the edit history.
class Morlane_Menu : public juce::Component, public Morlane_ParameterListener, public juce::TooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000800,
        foregroundColourId = 0x2000801
    };

    enum Item
    {
        copyItem,
        pasteItem,
        resetItem,
        trimItem,
        invertItem,
        reverseItem,
        evolveItem,
        randomizeItem,
        leftItem,
        rightItem,
        loopItem,
        numItems
    };

    Morlane_Menu(juce::AudioProcessorValueTreeState& state, const juce::String& patternParameterID);
    ~Morlane_Menu() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void parameterChanged(juce::RangedAudioParameter* parameter, float value) override;

    // What the item under the pointer does.
    juce::String getTooltip() override;
    juce::String getTooltipAt(juce::Point<float> position) const;

    // Where an item lies along the strip (as laid out for the current width).
    juce::Rectangle<float> getItemArea(int item) const;
    int getPressedItem() const noexcept { return pressedItem; }

    // Runs one command on the selected pattern, as a press on its item does.
    void runCommand(int item);

    // Set by the editor: the patterns edited (commands do nothing while null).
    SequencerData* sequencerData = nullptr;
    // Set by the editor: where commands are recorded for undo (nothing is recorded while null).
    EditHistory* editHistory = nullptr;
    // Called after every command that changed the pattern (the editor announces it to the host).
    std::function<void()> onPatternEdited;

private:
    void layoutItems();
    int itemAt(float x) const noexcept;

    Morlane_ParameterAttachment patternAttachment;
    float patternNumber = 0.0f;
    int pressedItem = -1;
    float itemX[numItems] = {};
    float itemWidth[numItems] = {};
    juce::String items[numItems];
    bool clipboardEmpty = true;
    PatternValues clipboard = {};
    float clipboardLength = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_Menu)
};
} // namespace morlane
