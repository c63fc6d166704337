#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morlane
{
// The tempo box of the transport strip. Drag up or down to change the tempo
// (a beat per minute for every two pixels, a hundredth with Shift), turn the
// wheel or press the arrow keys for single steps (tenths with Shift), click
// to type a value (Return takes it, Escape drops it), double-click to return
// to the default. The owner limits the value and echoes it back with
// setValue; the box always shows the echoed value.
class Morlane_TempoField : public juce::Component, private juce::Timer
{
public:
    Morlane_TempoField(double minimum, double maximum, double defaultValue);
    ~Morlane_TempoField() override;

    void setValue(double newValue);
    double getValue() const noexcept { return value; }
    // Asked for a new tempo by the user.
    std::function<void(double)> onChange;

    // The text box typing goes into, while it is open (tests).
    juce::TextEditor& getEditor() noexcept { return editor; }
    void showEditor();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    void timerCallback() override;
    void request(double newValue);
    void commitEditor();
    void hideEditor();

    const double minimum, maximum, defaultValue;
    double value;
    double valueAtPress = 0.0;
    bool dragged = false;
    bool resetByThisPress = false;
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_TempoField)
};
} // namespace morlane
