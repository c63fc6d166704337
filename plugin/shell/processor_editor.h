#pragma once

#include "ui/editor.h"
#include "ui/editor_info.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MorlaneTemplateAudioProcessor;

// The window the host embeds. Its content is laid out once at the design size
// and scaled as a whole by the user's scale, which the preference store keeps
// under "EditorScale". Only the scale buttons change its size.
class MorlaneTemplateAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MorlaneTemplateAudioProcessorEditor(MorlaneTemplateAudioProcessor& owner);
    ~MorlaneTemplateAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    MorlaneTemplateAudioProcessor& audioProcessor;
    morlane::Morlane_EditorInfo editorInfo;
    morlane::Morlane_Editor content;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorlaneTemplateAudioProcessorEditor)
};
