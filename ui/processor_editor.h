#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MorlaneTemplateAudioProcessor;

// The window the host embeds. It is drawn at one design size and scaled as a whole.
class MorlaneTemplateAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MorlaneTemplateAudioProcessorEditor(MorlaneTemplateAudioProcessor& owner);
    ~MorlaneTemplateAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorlaneTemplateAudioProcessorEditor)
};
