#include "ui/processor_editor.h"

#include "core/processor.h"
#include "ui/palette.h"

#include <cmath>
#include <limits>

namespace morlane
{
float readEditorScale(PreferenceManager& preferences, const Morlane_EditorInfo& limits)
{
    const juce::String key{"EditorScale"};
    double stored = preferences.getPreference(key, 1.0);
    // The store reads text that is not a finite number ("nan", "inf") as 0, like
    // "abc", which would open the smallest window; non-finite text instead gives
    // the default. Only when the store has read the file (a second default comes
    // back unchanged, so the key was found in a readable file) and gave 0 is the
    // stored text itself looked at.
    if (stored == 0.0 && preferences.getPreference(key, -1.0) == 0.0)
        if (auto* settings = preferences.properties.getUserSettings())
            if (!std::isfinite(settings->getValue(key).getDoubleValue()))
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
