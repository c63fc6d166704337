/*
 * Hosts the editor's content at its fixed design size and fits it to the window with a scale
 * transform.
 */
#include "plugin/shell/processor_editor.h"

#include "plugin/shell/processor.h"
#include "ui/palette.h"

MorlaneTemplateAudioProcessorEditor::MorlaneTemplateAudioProcessorEditor(MorlaneTemplateAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner), audioProcessor(owner), editorInfo{this},
      content(owner.editorContext(), editorInfo)
{
    content.setBounds(0, 0, editorInfo.width, editorInfo.height);
    addAndMakeVisible(content);

    // The saved scale must be restored before the window's bounds are set, because scaledWidth and
    // scaledHeight size the window.
    content.restoreScale(morlane::readEditorScale(owner.preferenceManager, editorInfo));

    setVisible(false);
    setBounds(getX(), getY(), editorInfo.scaledWidth(), editorInfo.scaledHeight());
    setVisible(true);
}

MorlaneTemplateAudioProcessorEditor::~MorlaneTemplateAudioProcessorEditor() = default;

void MorlaneTemplateAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(morlane::Colours::background);
}

void MorlaneTemplateAudioProcessorEditor::resized()
{
    // Only the transform changes; the content keeps the bounds the constructor gave it.
    content.setTransform(juce::AffineTransform::scale(editorInfo.scale));
}
