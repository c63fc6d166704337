#include "ui/processor_editor.h"

#include "core/processor.h"
#include "ui/palette.h"

#include <cmath>
#include <limits>

namespace morlane
{
float readEditorScale(PreferenceManager& preferences, const Morlane_EditorInfo& limits)
{
    double stored = preferences.getPreference("EditorScale", 1.0);
    // The store reads stored text that is not a finite number ("nan", "inf") as
    // 0, which would open the smallest window; such text gives the default.
    if (auto* settings = preferences.properties.getUserSettings(); settings != nullptr && settings->isValidFile())
        if (const auto text = settings->getValue("EditorScale");
            text.isNotEmpty() && !std::isfinite(text.getDoubleValue()))
            stored = std::numeric_limits<double>::quiet_NaN();
    return sanitiseEditorScale(stored, limits.minimumScale, limits.maximumScale);
}
} // namespace morlane

MorlaneTemplateAudioProcessorEditor::MorlaneTemplateAudioProcessorEditor(MorlaneTemplateAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner), audioProcessor(owner), editorInfo{this}, content(owner, editorInfo)
{
    content.setBounds(0, 0, editorInfo.width, editorInfo.height);
    addAndMakeVisible(content);

    editorInfo.scale = morlane::readEditorScale(owner.preferenceManager, editorInfo);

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
    content.setTransform(juce::AffineTransform::scale(editorInfo.scale));
}
