#include "private_display.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace formats
{
PrivateDisplay::PrivateDisplay()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x800x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char text[32] = {};
    const auto got = read(fds[0], text, sizeof(text) - 1);
    close(fds[0]);
    if (got > 0)
    {
        juce::String display = ":";
        display << juce::String(text).trim();
        name = display;
    }
}

void PrivateDisplay::stop()
{
    if (pid > 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}
} // namespace formats
