#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace formats
{
namespace
{
// The server writes its display number and then, in a write of its own, a
// newline; it gives up (and ends) when the second write finds the pipe
// closed. So the number counts once the newline is there, and the pipe stays
// open until then.
juce::String readDisplayNumber(int readEnd)
{
    std::string text;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (text.find('\n') == std::string::npos && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd ready{readEnd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[32];
        const auto got = read(readEnd, buffer, sizeof(buffer));
        if (got == 0)
            break; // the server ended without a display
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    }
    return text.find('\n') != std::string::npos ? juce::String(text).trim() : juce::String();
}
} // namespace

PrivateDisplay::PrivateDisplay()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    server = std::make_unique<testing_support::SpawnedProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x800x24"},
        testing_support::SpawnedProcess::Output::discarded, ends[1]);
    close(ends[1]);
    const auto number = server->started() ? readDisplayNumber(ends[0]) : juce::String();
    close(ends[0]);
    if (number.isNotEmpty())
        name = ":" + number;
    else
        stop();
}

void PrivateDisplay::stop()
{
    server.reset();
}
} // namespace formats
