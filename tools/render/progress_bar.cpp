/*
 * Keeps a single progress line up to date on standard error, apart from anything on standard
 * output. update() can be called for every block, since it limits how often draw() runs. finish()
 * ends the line, provided that something was drawn.
 */
#include "progress_bar.h"

#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace morlane
{
namespace
{
juce::String clockText(double seconds)
{
    // Rounded before splitting, so 59.6 seconds gives 1:00 and not 0:60.
    const auto total = static_cast<int>(seconds + 0.5);
    return juce::String(total / 60) + ":" + juce::String(total % 60).paddedLeft('0', 2);
}

int terminalWidth()
{
    winsize size{};
    // Without a terminal, or with a very small reported width, 80 columns are assumed.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

bool unicodeTerminal()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != 0)
            return juce::String(value).containsIgnoreCase("UTF-8") || juce::String(value).containsIgnoreCase("utf8");
    return false;
}
} // namespace

ProgressBar::ProgressBar(bool shouldDraw) : enabled(shouldDraw), started(juce::Time::getMillisecondCounter()) {}

bool ProgressBar::standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void ProgressBar::update(double fraction)
{
    if (!enabled)
        return;
    const auto now = juce::Time::getMillisecondCounter();
    // At most about ten redraws a second, but the first call and a finished fraction get through.
    if (drawn && now - lastDrawn < 100 && fraction < 1.0)
        return;
    lastDrawn = now;
    draw(fraction);
}

void ProgressBar::finish()
{
    if (!enabled || !drawn)
        return;
    draw(1.0);
    std::fputs("\n", stderr);
    std::fflush(stderr);
}

void ProgressBar::draw(double fraction)
{
    fraction = juce::jlimit(0.0, 1.0, fraction);
    const double elapsed = (juce::Time::getMillisecondCounter() - started) / 1000.0;
    // Assumes a steady pace: 10 seconds at 0.25 leave 10 * 0.75 / 0.25 = 30. Up to 2 percent the
    // guess would be wild, or a division by zero.
    const juce::String remaining = fraction > 0.02 ? clockText(elapsed * (1.0 - fraction) / fraction) : "-:--";
    const juce::String tail = juce::String(static_cast<int>(fraction * 100.0)).paddedLeft(' ', 3) + "%  elapsed " +
                              clockText(elapsed) + "  remaining " + remaining;

    // The text around the bar takes 13 columns and one stays free, because a carriage return
    // cannot go back over a wrapped line.
    const int barWidth = juce::jlimit(10, 50, terminalWidth() - tail.length() - 14);
    const auto filled = static_cast<int>(fraction * barWidth);
    const bool unicode = unicodeTerminal();
    juce::String bar;
    for (int i = 0; i < barWidth; ++i)
        bar << (i < filled ? (unicode ? juce::String::fromUTF8("\xe2\x96\x88") : juce::String("#"))
                           : (unicode ? juce::String::fromUTF8("\xe2\x96\x91") : juce::String("-")));

    // The escape sequence at the end erases what a longer earlier line left behind.
    const juce::String line = "\rRendering [" + bar + "] " + tail + "\x1b[K";
    std::fputs(line.toRawUTF8(), stderr);
    std::fflush(stderr);
    drawn = true;
}
} // namespace morlane
