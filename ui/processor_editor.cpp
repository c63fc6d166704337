#include "ui/processor_editor.h"

#include "core/processor.h"

MorlaneTemplateAudioProcessorEditor::MorlaneTemplateAudioProcessorEditor(MorlaneTemplateAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner)
{
    setSize(880, 386);
}

MorlaneTemplateAudioProcessorEditor::~MorlaneTemplateAudioProcessorEditor() = default;

void MorlaneTemplateAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF282828));
}

void MorlaneTemplateAudioProcessorEditor::resized() {}
