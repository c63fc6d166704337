// Renders the application icon into the PNG sizes the desktop's icon theme
// looks for, from the same SVG the application embeds.
//   pulsane_icon_renderer OUTPUT_FOLDER SIZE...
// writes OUTPUT_FOLDER/<size>x<size>/apps/pulsane-v3.png for each size.

#include <pulsane_icon_data.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// Returns 2 for bad arguments and 1 when the SVG cannot be read or a file cannot be written. Sizes
// are handled in order, so the icons written before a failing one stay on disk.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: pulsane_icon_renderer OUTPUT_FOLDER SIZE...\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    auto drawable = juce::Drawable::createFromImageData(PulsaneIconData::pulsanev3_svg,
                                                        static_cast<size_t>(PulsaneIconData::pulsanev3_svgSize));
    if (drawable == nullptr)
    {
        std::cerr << "pulsane_icon_renderer: the icon's SVG cannot be read\n";
        return 1;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1]));
    for (int i = 2; i < argc; ++i)
    {
        const int size = juce::String(argv[i]).getIntValue();
        // Text that does not start with a number reads as 0 and is refused here too.
        if (size < 16 || size > 1024)
        {
            std::cerr << "pulsane_icon_renderer: no icon size " << argv[i] << "\n";
            return 2;
        }
        juce::Image image(juce::Image::ARGB, size, size, true);
        {
            // The inner scope ends the drawing before the image is encoded.
            juce::Graphics g(image);
            drawable->drawWithin(g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
        const auto file = folder.getChildFile(juce::String(size) + "x" + juce::String(size) + "/apps/pulsane-v3.png");
        file.getParentDirectory().createDirectory();
        // A JUCE file stream opens an existing file at its end, so without this a second run would
        // append the new PNG to the old one.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        if (!out.openedOk() || !png.writeImageToStream(image, out))
        {
            std::cerr << "pulsane_icon_renderer: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
