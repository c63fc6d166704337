#pragma once

#include "standalone/standalone_player.h"
#include "standalone/transport_strip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace morlane
{
// The inside of the Standalone's window: the transport strip above the
// plug-in's own window, both at the plug-in window's scale. Space starts and
// stops the transport, T taps the tempo; an audio file dropped anywhere on it
// becomes the looped source.
class Morlane_StandaloneContent : public juce::Component,
                                  public juce::FileDragAndDropTarget,
                                  private juce::ComponentListener
{
public:
    explicit Morlane_StandaloneContent(StandalonePlayer& playerToShow);
    ~Morlane_StandaloneContent() override;

    Morlane_TransportStrip& getStrip() noexcept { return strip; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    // Loads the file as the source; a file that cannot be used is reported in an alert.
    void loadAudioFile(const juce::File& file);
    void chooseAudioFile();
    // Where the file dialog opens: the folder of the last file chosen or looped,
    // else the Music folder, else home; always a folder that exists, so that the
    // dialog fills in no name.
    static juce::File audioDialogFolder(const juce::File& lastFile);
    void showAudioSettings();

    bool keyPressed(const juce::KeyPress& key) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void paintOverChildren(juce::Graphics& g) override;

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void layOut();

    StandalonePlayer& player;
    Morlane_TransportStrip strip;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::FileChooser> chooser;
    // The last file chosen in the dialog this session, loaded or not.
    juce::File lastChosenFile;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_StandaloneContent)
};
} // namespace morlane
