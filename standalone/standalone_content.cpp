/*
 * Stacks the transport strip on top of the plug-in's editor and sizes itself to hold both, so the
 * editor's size decides the rest. layOut() runs once at construction and again when the editor is
 * resized, which reaches it through the component listener. The file dialog, a drop and the file
 * given at start all go through loadAudioFile(), which hands the file to the player, refreshes the
 * strip and reports a failure.
 */
#include "standalone/standalone_content.h"

#include "standalone/audio_settings.h"
#include "ui/palette.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace morlane
{
Morlane_StandaloneContent::Morlane_StandaloneContent(StandalonePlayer& playerToShow)
    : player(playerToShow), strip(playerToShow)
{
    setWantsKeyboardFocus(true);
    strip.onAudioSettings = [this] { showAudioSettings(); };
    strip.onOpenAudioFile = [this] { chooseAudioFile(); };
    addAndMakeVisible(strip);

    // A processor without an editor gives null; the strip then stands alone.
    editor.reset(player.getProcessor().createEditorIfNeeded());
    if (editor != nullptr)
    {
        addAndMakeVisible(*editor);
        editor->addComponentListener(this);
    }
    layOut();
}

Morlane_StandaloneContent::~Morlane_StandaloneContent()
{
    if (editor != nullptr)
    {
        // Listening ends first, so that nothing calls layOut() during teardown, and the processor
        // must hear of the editor's end before the editor is deleted.
        editor->removeComponentListener(this);
        player.getProcessor().editorBeingDeleted(editor.get());
        editor.reset();
    }
}

void Morlane_StandaloneContent::layOut()
{
    const int editorWidth = editor != nullptr ? editor->getWidth() : Morlane_TransportStrip::kWidth;
    const int editorHeight = editor != nullptr ? editor->getHeight() : 0;
    // The strip is laid out at its own size and scaled: with an editor 1.5 times kWidth wide, it
    // becomes 1.5 times kHeight tall. Without an editor the scale is 1.
    const float scale = static_cast<float>(editorWidth) / static_cast<float>(Morlane_TransportStrip::kWidth);
    const int stripHeight = juce::roundToInt(static_cast<float>(Morlane_TransportStrip::kHeight) * scale);

    strip.setTopLeftPosition(0, 0);
    strip.setTransform(juce::AffineTransform::scale(scale));
    if (editor != nullptr)
        editor->setTopLeftPosition(0, stripHeight);
    setSize(editorWidth, stripHeight + editorHeight);
}

void Morlane_StandaloneContent::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // layOut() itself moves the editor, which comes back here as a move; only a new size needs a
    // new layout.
    if (wasResized)
        layOut();
}

bool Morlane_StandaloneContent::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        strip.togglePlaying();
        return true;
    }
    if (key.getTextCharacter() == 't' || key.getTextCharacter() == 'T')
    {
        strip.tap();
        return true;
    }
    return false;
}

void Morlane_StandaloneContent::loadAudioFile(const juce::File& file)
{
    const auto result = player.loadAudioFile(file);
    strip.refresh();
    if (result.failed())
        juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                         .withIconType(juce::MessageBoxIconType::WarningIcon)
                                         .withTitle("Audio file")
                                         .withMessage("Cannot loop " + result.getErrorMessage() + ".")
                                         .withButton(TRANS("OK")),
                                     nullptr);
}

juce::File Morlane_StandaloneContent::audioDialogFolder(const juce::File& lastFile)
{
    // A folder that does not exist would be taken for a file name to fill in.
    for (const auto& folder :
         {lastFile.getParentDirectory(), juce::File::getSpecialLocation(juce::File::userMusicDirectory),
          juce::File::getSpecialLocation(juce::File::userHomeDirectory)})
        if (folder.isDirectory())
            return folder;
    return juce::File::getCurrentWorkingDirectory();
}

void Morlane_StandaloneContent::chooseAudioFile()
{
    const auto last = lastChosenFile != juce::File() ? lastChosenFile : player.getAudioFile();
    // Kept as a member because launchAsync() returns at once and the dialog needs its chooser
    // until it closes.
    chooser = std::make_unique<juce::FileChooser>("Open an audio file to loop", audioDialogFolder(last),
                                                  player.getLoader().wildcard());
    chooser->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::Component::SafePointer<Morlane_StandaloneContent>(this)](const juce::FileChooser& fc)
        {
            // The content may be gone when the dialog closes, and a cancelled dialog gives an
            // empty file.
            if (safe == nullptr || fc.getResult() == juce::File())
                return;
            // Remembered before loading, so that the next dialog opens in this folder even if the
            // file cannot be used.
            safe->lastChosenFile = fc.getResult();
            safe->loadAudioFile(fc.getResult());
        });
}

void Morlane_StandaloneContent::showAudioSettings()
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(new Morlane_AudioSettings(player));
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = Colours::background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.launchAsync();
}

bool Morlane_StandaloneContent::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const auto& path : files)
        if (player.getLoader().isAudioFile(juce::File(path)))
            return true;
    return false;
}

void Morlane_StandaloneContent::fileDragEnter(const juce::StringArray&, int, int)
{
    dragging = true;
    repaint();
}

void Morlane_StandaloneContent::fileDragExit(const juce::StringArray&)
{
    dragging = false;
    repaint();
}

void Morlane_StandaloneContent::filesDropped(const juce::StringArray& files, int, int)
{
    dragging = false;
    repaint();
    // Only the first audio file is loaded: of a text file and two recordings, the first recording.
    for (const auto& path : files)
        if (player.getLoader().isAudioFile(juce::File(path)))
        {
            loadAudioFile(juce::File(path));
            return;
        }
}

void Morlane_StandaloneContent::paintOverChildren(juce::Graphics& g)
{
    // The outline is painted over the children, since they would cover anything painted beneath
    // them.
    if (!dragging)
        return;
    g.setColour(Colours::blue);
    g.drawRect(getLocalBounds(), 3);
}
} // namespace morlane
