// Renders every editor control in its characteristic states (idle, pressed
// where it draws one, extreme values) at scale 1 and 2, one PNG per state and
// one sheet per scale with all of them, on the window's background colour.

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "support/ui/ui_events.h"
#include "ui/fonts.h"
#include "ui/label.h"
#include "ui/menu_button.h"
#include "ui/palette.h"
#include "ui/pattern_selector.h"
#include "ui/ratio_selector.h"
#include "ui/shape_button.h"
#include "ui/slider.h"
#include "ui/text_button.h"

#include <functional>
#include <iostream>
#include <memory>

namespace
{
using namespace morlane;

// One state of one control. The name serves both as the PNG file stem and as the caption on the
// sheets, and images[i] holds the rendering at scale i + 1.
struct Shot
{
    juce::String name;
    juce::Image images[2]; // scale 1, scale 2
};

// Paints a component and its visible children into an off-screen image, so no window is needed.
// The image is sized in scaled pixels: a 110 by 20 slider at scale 2 gives 220 by 40.
juce::Image render(juce::Component& component, float scale)
{
    const auto w = juce::roundToInt(static_cast<float>(component.getWidth()) * scale);
    const auto h = juce::roundToInt(static_cast<float>(component.getHeight()) * scale);
    juce::Image image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    // Filled before the transform is added, so the fill covers the whole pixel area and shows
    // through wherever a control leaves pixels unpainted.
    g.fillAll(Colours::background);
    // Scaling the context rather than the finished image means shapes and text are drawn at the
    // higher resolution instead of being enlarged from scale 1.
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, true);
    return image;
}

class Gallery
{
public:
    explicit Gallery(juce::File folder) : out(std::move(folder)) {}

    // Captures the component as it is at the call. Both scales are rendered at once, so the caller
    // may change or destroy the component afterwards. Call order becomes row order on the sheets.
    void shoot(const juce::String& name, juce::Component& component)
    {
        Shot shot{name, {render(component, 1.0f), render(component, 2.0f)}};
        for (int i = 0; i < 2; ++i)
            write(shot.images[i], out.getChildFile(name + "@" + juce::String(i + 1) + "x.png"));
        // Moved only after the loop above has finished reading the images.
        shots.push_back(std::move(shot));
    }

    // Lays out all collected shots, so it has to run after the last shoot. Each scale takes two
    // passes over the shots: one to measure the sheet, one to draw it. Both must use the same row
    // height formula, or rows would run past the image.
    void writeSheets()
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto scale = static_cast<float>(i + 1);
            const int captionWidth = static_cast<int>(190 * scale), rowGap = static_cast<int>(8 * scale);
            // Height starts with the top gap, and each row then adds its own height plus one gap.
            // At scale 1, rows of 32 and 20 give 8 + 40 + 28 = 76.
            int width = 0, height = rowGap;
            for (const auto& shot : shots)
            {
                // The widest row decides: a 480 pixel button at scale 1 needs 190 + 480 + 8 = 678.
                width = std::max(width, captionWidth + shot.images[i].getWidth() + rowGap);
                height += std::max(shot.images[i].getHeight(), static_cast<int>(14 * scale)) + rowGap;
            }
            juce::Image sheet(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
            juce::Graphics g(sheet);
            g.fillAll(Colours::background);
            int y = rowGap;
            for (const auto& shot : shots)
            {
                const auto& image = shot.images[i];
                const auto rowHeight = std::max(image.getHeight(), static_cast<int>(14 * scale));
                g.setColour(Colours::light);
                // The sheet context has no transform, so font size, gaps and caption width are
                // multiplied by the scale by hand; the images are already scaled.
                g.setFont(Fonts::label().withPointHeight(9.0f * scale));
                g.drawText(shot.name, rowGap, y, captionWidth - 2 * rowGap, rowHeight, juce::Justification::centredLeft,
                           true);
                g.setColour(Colours::dark);
                // The frame lies one pixel outside the image on every side, so it covers none of
                // the control's own pixels.
                g.drawRect(captionWidth - 1, y - 1, image.getWidth() + 2, image.getHeight() + 2);
                g.drawImageAt(image, captionWidth, y);
                y += rowHeight + rowGap;
            }
            write(sheet, out.getChildFile("sheet@" + juce::String(i + 1) + "x.png"));
        }
    }

private:
    // A failure is reported on stderr and the run carries on with the next image.
    static void write(const juce::Image& image, const juce::File& file)
    {
        // A FileOutputStream on an existing file starts at its end, so without this a second run
        // would append the new PNG behind the old one.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream(image, stream))
            std::cerr << "could not write " << file.getFullPathName() << "\n";
    }

    juce::File out;
    std::vector<Shot> shots;
};

// Takes a value in the parameter's own units and normalises it, since the host-facing setter
// expects 0 to 1. On a linear range of 0 to 200, for example, 50 becomes 0.25. The id must exist
// in the tree, as the pointer is used directly.
void setPlain(MorlaneTemplateAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void sliders(Gallery& gallery, MorlaneTemplateAudioProcessor& processor)
{
    struct Group
    {
        // A reference, so the string it refers to must outlive the table.
        const juce::String& id;
        const char* name;
        bool centreMark;
        juce::Colour thumb, track;
        float low, high;
    };
    const Group groups[] = {
        {kParameter_SequencerSwing, "swing", true, Colours::white, Colours::darkWhite, 20, 80},
        {kParameter_EnvelopeShape, "shape", true, Colours::yellow, Colours::darkYellow, -100, 100},
        {kParameter_EnvelopeLag, "lag", false, Colours::yellow, Colours::darkYellow, 1, 300},
        {kParameter_EnvelopeDepth, "depth", true, Colours::yellow, Colours::darkYellow, 0, 200},
    };
    for (const auto& group : groups)
    {
        auto* parameter = processor.parameters.getParameter(group.id);
        // The default is stored normalised, so it is converted to plain units to match low and
        // high; setPlain converts it back.
        const float values[] = {group.low, parameter->convertFrom0to1(parameter->getDefaultValue()), group.high};
        const char* states[] = {"min", "default", "max"};
        for (int i = 0; i < 3; ++i)
        {
            // Set before the controls are constructed, so they are built on a parameter that
            // already holds the value.
            setPlain(processor, group.id, values[i]);
            // A slider with its value label over it, as the window places them.
            juce::Component pair;
            // The slider covers y 12 to 32 and the label y 0 to 20, so they overlap by 8 pixels
            // inside the 118 by 32 parent.
            pair.setSize(118, 32);
            Morlane_Slider slider(processor.parameters, group.id);
            slider.showsCentreMark = group.centreMark;
            slider.setColour(Morlane_Slider::foregroundColourId, group.thumb);
            slider.setColour(Morlane_Slider::backgroundColourId, group.track);
            slider.setBounds(4, 12, 110, 20);
            Morlane_Label label(processor.parameters, group.id);
            label.setColour(juce::Label::textColourId, group.thumb);
            label.setJustificationType(juce::Justification::right);
            label.setBounds(8, 0, 110, 20);
            pair.addAndMakeVisible(slider);
            // Added after the slider so that it paints on top where the two overlap.
            pair.addAndMakeVisible(label);
            gallery.shoot(juce::String("slider_") + group.name + "_" + states[i], pair);
        }
        // Puts the default back, so later shots do not inherit this group's maximum; the plain
        // swing slider below relies on it.
        setPlain(processor, group.id, parameter->convertFrom0to1(parameter->getDefaultValue()));
    }

    // No colour is set here, so the shot shows the slider as its constructor leaves it.
    Morlane_Slider plain(processor.parameters, kParameter_SequencerSwing);
    plain.setBounds(0, 0, 110, 20);
    gallery.shoot("slider_constructor_colours", plain);
}

void buttons(Gallery& gallery)
{
    for (int shape = 0; shape <= 5; ++shape)
    {
        Morlane_ShapeButton button;
        button.setShape(shape);
        button.setColour(Morlane_ShapeButton::foregroundColourId, Colours::white);
        button.setColour(Morlane_ShapeButton::pressedColourId, Colours::grey);
        button.setBounds(0, 0, 20, 20);
        button.setVisible(true);
        gallery.shoot("shape_button_" + juce::String(shape) + "_idle", button);
        testing_support::Mouse mouse(button);
        // The press is held while the second shot is taken and released only afterwards; the idle
        // shot must come first.
        mouse.down(10, 10);
        gallery.shoot("shape_button_" + juce::String(shape) + "_pressed", button);
        mouse.up();
    }

    for (const auto& [name, text] :
         {std::pair{"short", "Init"}, std::pair{"long", "A preset name far too long for it"}})
    {
        Morlane_TextButton button;
        button.text = text;
        // The name is a plain character pointer, so it is wrapped to compare text rather than
        // addresses. "Init" gets 480 pixels, while the long text gets only 120 and cannot fit.
        button.setBounds(0, 0, juce::String(name) == "short" ? 480 : 120, 20);
        button.setVisible(true);
        gallery.shoot(juce::String("text_button_") + name + "_idle", button);
        testing_support::Mouse mouse(button);
        mouse.down(10, 10);
        gallery.shoot(juce::String("text_button_") + name + "_pressed", button);
        mouse.up();
    }

    Morlane_MenuButton menu;
    menu.setBounds(0, 0, 35, 20);
    gallery.shoot("menu_button_closed", menu);
    testing_support::Mouse(menu).down(10, 10);
    gallery.shoot("menu_button_open", menu);
}

void selectors(Gallery& gallery, MorlaneTemplateAudioProcessor& processor)
{
    const std::pair<float, float> ratios[] = {{1, 16}, {1, 1}, {16, 32}, {3, 8}};
    for (const auto& [n, d] : ratios)
    {
        setPlain(processor, kParameter_SequencerRateN, n);
        setPlain(processor, kParameter_SequencerRateD, d);
        Morlane_RatioSelector ratio(processor.parameters);
        ratio.setColour(Morlane_RatioSelector::foregroundColourId, Colours::white);
        ratio.setColour(Morlane_RatioSelector::backgroundColourId, Colours::background);
        ratio.setBounds(0, 0, 64, 23);
        // The casts keep decimals out of the file name, giving "ratio_selector_1_16".
        gallery.shoot("ratio_selector_" + juce::String(static_cast<int>(n)) + "_" + juce::String(static_cast<int>(d)),
                      ratio);
    }

    auto& data = processor.sequencerData;
    for (const auto& [name, current] : {std::pair{"empty_current_1", 1.0f}, std::pair{"content_current_3", 3.0f},
                                        std::pair{"content_current_8", 8.0f}})
    {
        // The empty case must stay first in the list: these stores go into the processor's own
        // data and are not undone, so both content cases show the same steps and differ only in
        // the current pattern.
        if (juce::String(name).startsWith("content"))
        {
            data.stepValues[2][kLaneLevel][4].store(0.5f);
            data.stepValues[4][kLaneType][0].store(1.0f);
            data.stepValues[7][kLanePolarity][9].store(0.0f);
        }
        setPlain(processor, kParameter_PatternNumber, current);
        Morlane_PatternSelector pattern(processor.parameters, &data);
        pattern.setColour(Morlane_PatternSelector::primaryColourId, Colours::white);
        pattern.setColour(Morlane_PatternSelector::primaryDimColourId, Colours::darkWhite);
        pattern.setBounds(0, 0, 176, 20);
        gallery.shoot(juce::String("pattern_selector_") + name, pattern);
    }
}
} // namespace

// Takes an optional output folder, resolved against the working directory unless absolute, with
// "gallery" as the default. Returns 1 if the folder cannot be created.
int main(int argc, char** argv)
{
    // Has to exist before the first component or processor and outlive them all, hence its place
    // at the top of main.
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argc > 1 ? argv[1] : "gallery");
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    {
        MorlaneTemplateAudioProcessor processor;
        Gallery gallery(folder);
        sliders(gallery, processor);
        buttons(gallery);
        selectors(gallery, processor);
        // Comes last because the sheets contain only what has been shot so far.
        gallery.writeSheets();
    }
    std::cout << folder.getFullPathName() << "\n";
    return 0;
}
