/*
 * Draws the picture of a finished render: input waveform, applied gain with its step grid, and
 * output waveform, stacked over one time axis. While rendering, PlotColumns::add reduces the
 * samples to a fixed number of columns, so memory does not grow with the file's length. Afterwards
 * drawRenderPlot turns the columns and a PlotInfo into an image, painting from back to front:
 * frames, grid, gain curve, waveforms, trigger marks. Musical positions are in quarter notes (ppq)
 * and go through seconds to pixels, so steps, beats and samples line up. stepBoundaries supplies
 * the step grid for free-running and triggered renders alike.
 */
#include "plot_renderer.h"

#include "engine/identity.h"
#include "ui/fonts.h"
#include "ui/palette.h"

#include <cmath>
#include <functional>

namespace morlane
{
namespace
{
// The left margin holds panel names, notes and scale labels, which leaves 1600 - 170 - 50 = 1380
// pixels for the time axis. The panels end at 868, so a change to their heights must leave room
// for the time labels and the footer above 930.
constexpr int kWidth = 1600;
constexpr int kHeight = 930;
constexpr int kLeft = 170;
constexpr int kRight = 50;
// In pixels. If the shortest step is narrower, the step grid gives way to an averaged curve; beat
// and bar lines need twice this distance.
constexpr float kMinimumGridSpacing = 5.0f;

juce::Font book(float height)
{
    return Fonts::DINosaurBook().withHeight(height);
}

juce::Font bold(float height)
{
    return Fonts::DINosaurBold().withHeight(height);
}

// The tick spacing only sets the decimals. With a tick of 5, 75 seconds read "1:15" and 5 seconds
// "5 s"; with a tick of 0.5, 65.5 seconds read "1:05.5". The zero put before a rest below ten
// keeps the seconds at two digits.
juce::String timeText(double seconds, double tick)
{
    if (seconds >= 60.0)
    {
        const int minutes = static_cast<int>(seconds / 60.0);
        const double rest = seconds - minutes * 60.0;
        const int decimals = tick < 1.0 ? 1 : 0;
        return juce::String(minutes) + ":" + (rest < 10.0 ? "0" : "") + juce::String(rest, decimals);
    }
    const int decimals = tick < 0.1 ? 2 : tick < 1.0 ? 1 : 0;
    return juce::String(seconds, decimals) + " s";
}

// A round tick spacing giving about `wanted` ticks over `span`.
double niceTick(double span, int wanted)
{
    static const double steps[] = {0.01, 0.02, 0.05, 0.1,  0.2,   0.25,  0.5,   1.0,    2.0,    5.0,
                                   10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0, 1800.0, 3600.0};
    // The list must stay in ascending order, since the first spacing that gives no more than the
    // wanted number wins. For 30 seconds and 14 ticks, 2.0 would give 15, so 5.0 is taken.
    for (const double s : steps)
        if (span / s <= wanted)
            return s;
    return 3600.0;
}

struct Panel
{
    juce::Rectangle<float> area;
    juce::String name;
    juce::StringArray notes;
};

// The name and notes go into the left margin beside the panel, level with its top, and the notes
// run downwards 19 pixels apart. Nothing here stops a long list from running past the panel's
// lower end.
void drawPanelFrame(juce::Graphics& g, const Panel& panel, juce::Colour accent)
{
    g.setColour(Colours::darker);
    g.fillRoundedRectangle(panel.area.expanded(1.0f), 4.0f);

    auto label = juce::Rectangle<float>(16.0f, panel.area.getY() + 6.0f, kLeft - 40.0f, 24.0f);
    g.setColour(accent);
    g.fillRoundedRectangle(label.getX(), label.getY() + 6.0f, 4.0f, 12.0f, 2.0f);
    g.setColour(Colours::white);
    g.setFont(bold(19.0f));
    g.drawText(panel.name, label.withTrimmedLeft(12.0f), juce::Justification::centredLeft);

    g.setFont(book(14.0f));
    g.setColour(Colours::white.withAlpha(0.6f));
    float y = label.getBottom() + 6.0f;
    for (const auto& note : panel.notes)
    {
        g.drawText(note, juce::Rectangle<float>(28.0f, y, kLeft - 52.0f, 18.0f), juce::Justification::centredLeft);
        y += 19.0f;
    }
}

// Each column's extremes in a soft tone and its RMS in the full colour.
void drawWaveform(juce::Graphics& g, const juce::Rectangle<float>& area, const std::vector<PlotColumns::Range>& ranges,
                  float scale, juce::Colour colour, bool withRms)
{
    const float mid = area.getCentreY();
    // Leaves four pixels free above and below. drawLevelAxis computes the same half height, and
    // the two must stay equal or the level lines no longer match the waveform.
    const float half = area.getHeight() * 0.5f - 4.0f;
    const float columnWidth = area.getWidth() / static_cast<float>(ranges.size());
    for (size_t c = 0; c < ranges.size(); ++c)
    {
        const auto& r = ranges[c];
        // A file with fewer samples than columns leaves some columns without a value; they stay
        // blank and are not drawn as silence.
        if (!r.used)
            continue;
        // Pixel rows grow downwards, so positive samples are subtracted from the middle. In a
        // panel 220 high half is 106, and with a scale of 1.08 a peak of 0.54 reaches 53 pixels
        // up.
        const float top = mid - juce::jlimit(-1.0f, 1.0f, r.high / scale) * half;
        const float bottom = mid - juce::jlimit(-1.0f, 1.0f, r.low / scale) * half;
        const float x = area.getX() + static_cast<float>(c) * columnWidth;
        g.setColour(withRms ? colour.withMultipliedAlpha(0.45f) : colour);
        // At least one pixel in each direction, so that silence still shows as a thin line.
        g.fillRect(x, top, std::max(columnWidth, 1.0f), std::max(bottom - top, 1.0f));
        if (withRms)
        {
            // The RMS has no sign, so its bar is drawn equally far above and below the middle.
            const float rms = std::min(r.rms() / scale, 1.0f) * half;
            g.setColour(colour);
            g.fillRect(x, mid - rms, std::max(columnWidth, 1.0f), std::max(2.0f * rms, 1.0f));
        }
    }
}

void drawLevelAxis(juce::Graphics& g, const juce::Rectangle<float>& area, float scale)
{
    const float mid = area.getCentreY();
    const float half = area.getHeight() * 0.5f - 4.0f;
    g.setColour(Colours::white.withAlpha(0.12f));
    g.drawHorizontalLine(static_cast<int>(mid), area.getX(), area.getRight());

    g.setFont(book(13.0f));
    for (const float level : {1.0f, 0.5f})
    {
        // A level above the panel's scale would lie outside it and is left out. With a scale of
        // 0.54 only the -6 dB pair is drawn; the small tolerance keeps a level that equals the
        // scale up to rounding.
        if (level > scale * 1.001f)
            continue;
        for (const float sign : {1.0f, -1.0f})
        {
            const float y = mid - sign * level / scale * half;
            g.setColour(Colours::white.withAlpha(level == 1.0f ? 0.22f : 0.08f));
            const float dashes[] = {4.0f, 4.0f};
            g.drawDashedLine(juce::Line<float>(area.getX(), y, area.getRight(), y), dashes, 2);
            g.setColour(Colours::white.withAlpha(0.45f));
            const juce::String text = level == 1.0f ? "0 dB" : "-6 dB";
            g.drawText(text, juce::Rectangle<float>(area.getX() - 48.0f, y - 8.0f, 42.0f, 16.0f),
                       juce::Justification::centredRight);
        }
    }
}
using XOfPpq = std::function<float(double)>;

// Every step from its boundary to the next (the last one to endX) shaded in turn, with
// its number where it is wide enough; the first step's boundary in yellow.
void drawSteps(juce::Graphics& g, const juce::Rectangle<float>& panel, const juce::Rectangle<float>& gainArea,
               const std::vector<StepBoundary>& boundaries, float endX, const XOfPpq& xOfPpq)
{
    // Expects the boundaries in rising order, because each step ends where the next entry begins.
    for (size_t i = 0; i < boundaries.size(); ++i)
    {
        const float x0 = xOfPpq(boundaries[i].ppq);
        const float x1 = i + 1 < boundaries.size() ? xOfPpq(boundaries[i + 1].ppq) : endX;
        // Steps that end left of the panel are skipped. One that only begins there is drawn in
        // full, and the caller's clip region cuts off the part outside.
        if (x1 < panel.getX())
            continue;
        // Shading follows the step's number within the pattern and not its place in the list, so a
        // given step keeps its tone in every pass.
        const bool odd = (boundaries[i].step % 2) != 0;
        g.setColour(odd ? Colours::darker : Colours::dark.withAlpha(0.7f));
        g.fillRect(juce::Rectangle<float>(x0, gainArea.getY(), x1 - x0, gainArea.getHeight()));
        g.setColour(boundaries[i].step == 0 ? Colours::yellow.withAlpha(0.7f) : Colours::grey);
        g.drawVerticalLine(static_cast<int>(x0), gainArea.getY(), gainArea.getBottom());
        if (x1 - x0 >= 18.0f)
        {
            g.setColour(boundaries[i].step == 0 ? Colours::yellow : Colours::white.withAlpha(0.5f));
            g.setFont(book(13.0f));
            g.drawText(juce::String(boundaries[i].step + 1),
                       juce::Rectangle<float>(x0, panel.getY() + 3.0f, x1 - x0, 16.0f), juce::Justification::centred);
        }
    }
}

// In the MIDI and audio modes the steps run from each trigger at the tempo until the
// next (with one shot, for one pass); before the first the clock runs free, unshaded.
void drawTriggeredSteps(juce::Graphics& g, const juce::Rectangle<float>& panel, const juce::Rectangle<float>& gainArea,
                        const std::vector<juce::int64>& triggers, const PlotInfo& info, const XOfPpq& xOfPpq)
{
    // Converts a sample position to quarter notes on the transport: at 48 kHz and 120 BPM, sample
    // 48000 lies 2 quarter notes after startPpq.
    const auto ppqOf = [&info](juce::int64 sample)
    { return info.startPpq + static_cast<double>(sample) / info.sampleRate * info.bpm / 60.0; };
    for (size_t k = 0; k < triggers.size(); ++k)
    {
        const double from = ppqOf(triggers[k]);
        const double to = ppqOf(k + 1 < triggers.size() ? triggers[k + 1] : info.lengthInSamples);
        // The grid is computed from 0, so that step 1 falls on the trigger itself, and is then
        // moved to the trigger's place on the transport.
        auto boundaries =
            stepBoundaries(0.0, to - from, info.rateNumerator, info.rateDenominator, info.swing, info.patternLength);
        for (auto& boundary : boundaries)
            boundary.ppq += from;
        float endX = xOfPpq(to);
        const auto pass = static_cast<size_t>(std::max(info.patternLength, 1));
        // The entry after the last step of the pass is where that step ends: with 16 steps, index
        // 16. Its position is read before resize removes it. With fewer entries the next trigger
        // or the end of the file came first, and endX stays there.
        if (info.oneShot && boundaries.size() > pass)
        {
            endX = xOfPpq(boundaries[pass].ppq);
            boundaries.resize(pass);
        }
        drawSteps(g, panel, gainArea, boundaries, endX, xOfPpq);
    }
}

// A line at every trigger through the input and the gain, so that each restart
// stands beside the sound that caused it.
void drawTriggerMarks(juce::Graphics& g, const std::vector<juce::int64>& triggers, const Panel& input,
                      const Panel& gain, juce::int64 length)
{
    const float width = input.area.getWidth();
    for (const auto sample : triggers)
    {
        // The division is done in double because a float cannot hold every sample number above
        // 16777216, which a 48 kHz file passes in under six minutes.
        const float x =
            input.area.getX() + static_cast<float>(static_cast<double>(sample) / static_cast<double>(length)) * width;
        g.setColour(Colours::yellow.withAlpha(0.5f));
        g.drawVerticalLine(static_cast<int>(x), input.area.getY(), input.area.getBottom());
        g.setColour(Colours::yellow);
        g.fillRect(x - 0.5f, gain.area.getY(), 2.0f, gain.area.getHeight());
    }
}
} // namespace

void PlotColumns::Range::include(float value)
{
    sum += value;
    sumOfSquares += static_cast<double>(value) * value;
    ++count;
    // The first value sets both extremes. Starting them from 0 would give a column that holds only
    // 0.8 a false low of 0.
    if (!used)
    {
        low = high = value;
        used = true;
        return;
    }
    low = std::min(low, value);
    high = std::max(high, value);
}

// The length is held at 1 or more because add divides by it.
PlotColumns::PlotColumns(int numColumns, juce::int64 lengthInSamples)
    : columns(numColumns), length(std::max<juce::int64>(lengthInSamples, 1)), input(static_cast<size_t>(numColumns)),
      output(static_cast<size_t>(numColumns)), gain(static_cast<size_t>(numColumns))
{
}

// All channels go into the same column, so the waveforms show the extremes across channels. The
// output needs at least as many channels as the input, and sample positions must stay below the
// length given to the constructor.
void PlotColumns::add(juce::int64 firstSample, int count, const juce::AudioBuffer<float>& in,
                      const juce::AudioBuffer<float>& out, const float* gainValues)
{
    for (int i = 0; i < count; ++i)
    {
        // Multiplies before dividing, in 64-bit integers. With 10 columns over 1000 samples,
        // sample 99 falls in column 0, sample 100 in column 1 and sample 999 in column 9, so a
        // position below the length stays inside the vectors.
        const auto column = static_cast<size_t>((firstSample + i) * columns / length);
        for (int c = 0; c < in.getNumChannels(); ++c)
        {
            input[column].include(in.getSample(c, i));
            output[column].include(out.getSample(c, i));
        }
        if (gainValues != nullptr)
            gain[column].include(gainValues[i]);
    }
}

// Gives every step start from fromPpq to toPpq, both included, in rising order for a swing between
// 0 and 1. Steps come in pairs: the first starts on the pair, the second after the swing fraction
// of it. At 1/16 a pair lasts 0.5 quarter notes, so swing 0.5 gives starts at 0, 0.25, 0.5 and so
// on.
std::vector<StepBoundary> stepBoundaries(double fromPpq, double toPpq, int numerator, int denominator, double swing,
                                         int patternLength)
{
    std::vector<StepBoundary> result;
    const double pair = 8.0 * numerator / denominator; // quarter notes per pair of steps
    // Rounded outwards to whole pairs so that no boundary near the ends is missed; the range test
    // inside the loop drops the extra ones.
    const auto first = static_cast<juce::int64>(std::floor(fromPpq / pair));
    const auto last = static_cast<juce::int64>(std::ceil(toPpq / pair));
    const juce::int64 length = std::max(patternLength, 1);
    for (juce::int64 k = first; k <= last; ++k)
        for (int half = 0; half < 2; ++half)
        {
            const double ppq = (static_cast<double>(k) + (half == 1 ? swing : 0.0)) * pair;
            if (ppq < fromPpq || ppq > toPpq)
                continue;
            const juce::int64 global = 2 * k + half;
            // The remainder of a negative number is negative in C++, so the length is added before
            // a second remainder. With 16 steps, global step -1 becomes index 15, the last step
            // before the transport's zero.
            result.push_back({ppq, static_cast<int>(((global % length) + length) % length)});
        }
    return result;
}

juce::Image drawRenderPlot(const PlotColumns& columns, const PlotInfo& info)
{
    juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
    juce::Graphics g(image);
    g.fillAll(Colours::background);

    const float plotWidth = static_cast<float>(kWidth - kLeft - kRight);
    const double seconds = static_cast<double>(info.lengthInSamples) / info.sampleRate;
    const double quarterSeconds = 60.0 / info.bpm;
    const double endPpq = info.startPpq + seconds / quarterSeconds;
    const auto xOfSeconds = [&](double s) { return kLeft + static_cast<float>(s / seconds) * plotWidth; };
    // Goes through seconds, so the grid shares the time axis of the waveforms and startPpq lands
    // on the panel's left edge.
    const auto xOfPpq = [&](double ppq) { return xOfSeconds((ppq - info.startPpq) * quarterSeconds); };
    // Ten seconds at 120 BPM are 20 quarter notes, which gives 1380 / 20 = 69 pixels for each.
    const auto pixelsPerQuarter = static_cast<float>(plotWidth / (endPpq - info.startPpq));

    // Header: what was rendered and how.
    g.setColour(Colours::white);
    g.setFont(bold(30.0f));
    g.drawText(kProductName, juce::Rectangle<float>(kLeft, 22.0f, 400.0f, 36.0f), juce::Justification::centredLeft);
    g.setFont(book(22.0f));
    g.setColour(Colours::white.withAlpha(0.85f));
    g.drawText(info.title, juce::Rectangle<float>(kLeft + 170.0f, 22.0f, plotWidth - 170.0f, 36.0f),
               juce::Justification::centredLeft);
    const juce::String format = juce::String(info.sampleRate / 1000.0, info.sampleRate == 44100.0 ? 1 : 0) + " kHz  " +
                                juce::String::fromUTF8("\xc2\xb7") + "  " +
                                (info.numChannels == 1 ? "mono" : "stereo") + "  " +
                                juce::String::fromUTF8("\xc2\xb7") + "  " + timeText(seconds, 0.01);
    g.setFont(book(18.0f));
    g.setColour(Colours::white.withAlpha(0.6f));
    g.drawText(format, juce::Rectangle<float>(kLeft, 22.0f, plotWidth, 36.0f), juce::Justification::centredRight);
    g.setColour(Colours::yellow);
    g.setFont(book(17.0f));
    g.drawText(juce::String::fromUTF8(info.settings.toRawUTF8()),
               juce::Rectangle<float>(kLeft, 62.0f, plotWidth, 24.0f), juce::Justification::centredLeft);

    const float panelGap = 34.0f;
    Panel input{{kLeft, 110.0f, plotWidth, 220.0f}, "Input", {}};
    Panel gain{{kLeft, input.area.getBottom() + panelGap, plotWidth, 250.0f}, "Gain", {}};
    Panel output{{kLeft, gain.area.getBottom() + panelGap, plotWidth, 220.0f}, "Output", {}};
    input.notes = {"peak " + SignalLevels::decibelText(info.inputLevels.peak),
                   "RMS " + SignalLevels::decibelText(info.inputLevels.rms())};
    output.notes = {"peak " + SignalLevels::decibelText(info.outputLevels.peak),
                    "RMS " + SignalLevels::decibelText(info.outputLevels.rms())};
    // A step's nominal length in quarter notes, before swing: 1/16 gives 0.25. This is half the
    // pair that stepBoundaries works with.
    const double stepQuarters = 4.0 * info.rateNumerator / info.rateDenominator;
    gain.notes = {"applied by", "the envelope",
                  juce::String(info.patternLength) + " steps of " + juce::String(info.rateNumerator) + "/" +
                      juce::String(info.rateDenominator)};
    if (info.triggered)
        gain.notes.add(juce::String(columns.triggers.size()) + " restarts");

    drawPanelFrame(g, input, Colours::blue);
    drawPanelFrame(g, gain, Colours::orange);
    drawPanelFrame(g, output, Colours::green);

    // Seconds along the bottom and faintly through the waveforms.
    const double tick = niceTick(seconds, 14);
    g.setFont(book(14.0f));
    // The small allowance keeps the tick at the very end when adding up the spacing has gone
    // slightly past it.
    for (double t = 0.0; t <= seconds + 1.0e-9; t += tick)
    {
        const float x = xOfSeconds(t);
        g.setColour(Colours::white.withAlpha(0.05f));
        for (const auto* panel : {&input, &output})
            g.drawVerticalLine(static_cast<int>(x), panel->area.getY(), panel->area.getBottom());
        g.setColour(Colours::white.withAlpha(0.3f));
        g.drawVerticalLine(static_cast<int>(x), output.area.getBottom() + 2.0f, output.area.getBottom() + 8.0f);
        g.setColour(Colours::white.withAlpha(0.55f));
        g.drawText(timeText(t, tick), juce::Rectangle<float>(x - 40.0f, output.area.getBottom() + 10.0f, 80.0f, 18.0f),
                   juce::Justification::centred);
    }

    const float stepPixels = static_cast<float>(stepQuarters) * pixelsPerQuarter;
    // Swing divides a pair of steps unevenly, and the shorter one decides whether the grid is
    // readable. With steps of 17.25 pixels and swing 0.75 it is 17.25 * 2 * 0.25, about 8.6
    // pixels, which is still drawn.
    const float shortestStepPixels = stepPixels * 2.0f * static_cast<float>(std::min(info.swing, 1.0 - info.swing));
    const bool denseSteps = shortestStepPixels < kMinimumGridSpacing;

    // The step grid: every step shaded in turn, beats and bars drawn over it. The
    // step numbers have a row above the gain's area and the bar numbers one
    // below it, so that no gain (0 at the area's bottom) runs through either.
    const juce::Rectangle<float> gainArea = gain.area.reduced(0.0f, 22.0f);
    {
        // Restores the clip region at the end of this block. The gain labels drawn later lie left
        // of the panel and would be cut off without that.
        juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(gain.area.toNearestInt());
        if (denseSteps)
        {
            g.setColour(Colours::white.withAlpha(0.5f));
            g.setFont(book(13.0f));
            g.drawText("steps too narrow to draw at this length: the curve is the average gain; render a shorter "
                       "excerpt to see every step",
                       gain.area.withTrimmedTop(2.0f).withHeight(18.0f).withTrimmedRight(8.0f),
                       juce::Justification::centredRight);
        }
        else if (!info.triggered)
        {
            // Starts eight steps before the render so that the step already under way at the left
            // edge is shaded as well. Beginning at startPpq would leave a gap up to the first
            // boundary.
            drawSteps(g, gain.area, gainArea,
                      stepBoundaries(info.startPpq - 8.0 * stepQuarters, endPpq, info.rateNumerator,
                                     info.rateDenominator, info.swing, info.patternLength),
                      gain.area.getRight(), xOfPpq);
        }
        else
        {
            drawTriggeredSteps(g, gain.area, gainArea, columns.triggers, info, xOfPpq);
        }

        // Beats and bars (4/4 from the transport's zero).
        for (const double every : {1.0, 4.0})
        {
            // Beats and bars are judged separately, so on a long file the beats vanish first while
            // the bars remain.
            if (static_cast<float>(every) * pixelsPerQuarter < kMinimumGridSpacing * 2.0f)
                continue;
            // Starts at the first multiple inside the plot: from 2.5 quarter notes the beats begin
            // at 3 and the bars at 4.
            for (double ppq = std::ceil(info.startPpq / every) * every; ppq <= endPpq; ppq += every)
            {
                const float x = xOfPpq(ppq);
                g.setColour(every == 4.0 ? Colours::white.withAlpha(0.45f) : Colours::white.withAlpha(0.16f));
                g.drawVerticalLine(static_cast<int>(x), gainArea.getY(),
                                   every == 4.0 ? gain.area.getBottom() : gainArea.getBottom());
                if (every == 4.0 && static_cast<float>(every) * pixelsPerQuarter >= 60.0f)
                {
                    g.setColour(Colours::white.withAlpha(0.6f));
                    g.setFont(bold(13.0f));
                    // Bars count from 1, so quarter note 8 opens bar 3. Taking floor keeps the
                    // count even before zero, where -4 is bar 0.
                    g.drawText("bar " + juce::String(static_cast<int>(std::floor(ppq / 4.0)) + 1),
                               juce::Rectangle<float>(x + 4.0f, gainArea.getBottom() + 3.0f, 60.0f, 16.0f),
                               juce::Justification::centredLeft);
                }
            }
        }
    }

    // The gain curve, on a scale that reaches at least unity gain.
    float highestGain = 1.0f;
    for (const auto& r : columns.gain)
        if (r.used)
            highestGain = std::max(highestGain, r.high);
    // Rounds up to the next half: a highest gain of 1.2 gives a scale of 1.5. The small
    // subtraction keeps a gain that rounding put just above 1.0 from raising the scale to 1.5.
    const float gainScale = std::ceil(highestGain * 2.0f - 1.0e-4f) * 0.5f;
    const auto yOfGain = [&](float v)
    { return gainArea.getBottom() - juce::jlimit(0.0f, 1.0f, v / gainScale) * gainArea.getHeight(); };

    g.setFont(book(13.0f));
    // Halves are exact in a float, so the comparison with 1.0 below reliably finds the unity line
    // and draws it stronger.
    for (float v = 0.0f; v <= gainScale + 1.0e-4f; v += 0.5f)
    {
        const float y = yOfGain(v);
        g.setColour(Colours::white.withAlpha(v == 1.0f ? 0.3f : 0.1f));
        const float dashes[] = {4.0f, 4.0f};
        g.drawDashedLine(juce::Line<float>(gainArea.getX(), y, gainArea.getRight(), y), dashes, 2);
        g.setColour(Colours::white.withAlpha(0.45f));
        g.drawText(juce::String::fromUTF8("\xc3\x97") + juce::String(v, v == std::floor(v) ? 0 : 1),
                   juce::Rectangle<float>(gainArea.getX() - 48.0f, y - 8.0f, 42.0f, 16.0f),
                   juce::Justification::centredRight);
    }

    // The column's mean gain is the curve, filled under with a fade; where the
    // gain moves within one column (an edge, or many steps in one column when
    // the file is long) its whole span shows as a lighter band.
    const float columnWidth = plotWidth / static_cast<float>(columns.columns);
    std::vector<float> curve(columns.gain.size());
    for (size_t c = 0; c < curve.size(); ++c)
        curve[c] = columns.gain[c].mean();
    if (denseSteps)
    {
        // Averaged over two pairs of steps, so that the curve shows the level
        // the pattern holds rather than aliasing between steps.
        const auto half = static_cast<int>(std::ceil(2.0f * stepPixels / columnWidth));
        std::vector<float> smoothed(curve.size());
        for (int c = 0; c < static_cast<int>(curve.size()); ++c)
        {
            double total = 0.0;
            int count = 0;
            // Near the ends the window is cut short, and the mean is taken over the columns
            // actually counted, so the curve does not sag towards the edges.
            for (int k = std::max(0, c - half); k <= std::min(static_cast<int>(curve.size()) - 1, c + half); ++k)
                if (columns.gain[static_cast<size_t>(k)].used)
                {
                    total += curve[static_cast<size_t>(k)];
                    ++count;
                }
            smoothed[static_cast<size_t>(c)] = count > 0 ? static_cast<float>(total / count) : 0.0f;
        }
        curve.swap(smoothed);
    }

    // Two paths over the same points: edge is the open line that gets stroked, and area goes down
    // to the bottom so that it can be closed and filled.
    juce::Path edge, area;
    bool started = false;
    float lastX = gainArea.getX();
    for (size_t c = 0; c < columns.gain.size(); ++c)
    {
        const auto& r = columns.gain[c];
        if (!r.used)
            continue;
        const float x = kLeft + static_cast<float>(c) * columnWidth;
        const float y = yOfGain(curve[c]);
        if (!started)
        {
            edge.startNewSubPath(x, y);
            area.startNewSubPath(x, gainArea.getBottom());
        }
        edge.lineTo(x, y);
        area.lineTo(x, y);
        // Spans of up to 1.5 pixels would hide under the curve's own stroke. The bands are drawn
        // inside the loop, so the fill and the curve painted afterwards lie on top.
        if (yOfGain(r.low) - yOfGain(r.high) > 1.5f)
        {
            g.setColour(Colours::orange.withAlpha(denseSteps ? 0.16f : 0.3f));
            g.fillRect(x, yOfGain(r.high), std::max(columnWidth, 1.0f), yOfGain(r.low) - yOfGain(r.high));
        }
        // Remembers the right edge of the last used column, so the fill goes straight down there
        // and does not slant across blank columns.
        lastX = x + columnWidth;
        started = true;
    }
    if (started)
    {
        area.lineTo(lastX, gainArea.getBottom());
        area.closeSubPath();
        g.setGradientFill(juce::ColourGradient(Colours::orange.withAlpha(0.42f), 0.0f, gainArea.getY(),
                                               Colours::orange.withAlpha(0.06f), 0.0f, gainArea.getBottom(), false));
        g.fillPath(area);
    }
    g.setColour(Colours::orange);
    g.strokePath(edge, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The waveforms on one scale, so that input and output compare at a glance;
    // the output panel shows the input faintly behind the result.
    const float scale = static_cast<float>(std::max({info.inputLevels.peak, info.outputLevels.peak, 1.0e-4}) * 1.08);
    // The shared scale is the larger peak plus 8 percent: peaks of 0.5 and 0.8 give 0.864. Its
    // lower limit of 1.0e-4 before that margin keeps two silent signals from causing a division by
    // zero.
    drawLevelAxis(g, input.area, scale);
    drawLevelAxis(g, output.area, scale);
    drawWaveform(g, input.area, columns.input, scale, Colours::blue, true);
    // Drawn before the output so that it stays behind it, and without the RMS bar, whose second
    // layer would make the faint tone uneven.
    drawWaveform(g, output.area, columns.input, scale, Colours::white.withAlpha(0.07f), false);
    drawWaveform(g, output.area, columns.output, scale, Colours::green, true);
    // Comes after the waveforms and the gain curve so that the marks stay visible on top of them.
    if (info.triggered)
        drawTriggerMarks(g, columns.triggers, input, gain, columns.length);

    g.setFont(book(13.0f));
    g.setColour(Colours::white.withAlpha(0.35f));
    g.drawText(kProductName + " " + kProductVersion + "  " + juce::String::fromUTF8("\xc2\xb7") + "  pulsane-render",
               juce::Rectangle<float>(kLeft, kHeight - 28.0f, plotWidth, 18.0f), juce::Justification::centredRight);
    g.drawText("time", juce::Rectangle<float>(16.0f, output.area.getBottom() + 10.0f, 100.0f, 18.0f),
               juce::Justification::centredLeft);
    return image;
}
} // namespace morlane
