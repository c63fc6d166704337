/*
 * Starts a child program, collects its output through a pipe and reaps it. The constructor sets
 * pid only when the spawn succeeds, and waitForExit and kill take -1 as never started. Those two
 * share the reaped flag, so whichever collects the child first settles the status for later calls.
 * Reading and waiting each count down to a steady-clock deadline.
 */
#include "spawned_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace testing_support
{
namespace
{
using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit; a deadline already past gives
// 0, which makes poll only check.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The file actions that give the child its standard output, standard error
// and the handed-over descriptor. The pipe's ends are close-on-exec, so that
// no other child started meanwhile keeps them open.
void describeDescriptors(posix_spawn_file_actions_t& actions, SpawnedProcess::Output output, int writeEnd, int handOver)
{
    using Output = SpawnedProcess::Output;
    if (output == Output::captured)
        posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
    else if (output == Output::discarded)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (output != Output::inherited)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A descriptor duplicated onto itself loses its close-on-exec flag (glibc 2.29 and later).
    if (handOver >= 0)
        posix_spawn_file_actions_adddup2(&actions, handOver, 3);
}
} // namespace

SpawnedProcess::SpawnedProcess(const std::vector<std::string>& arguments, Output output, int handOver)
{
    if (arguments.empty())
        return;
    int pipeEnds[2] = {-1, -1};
    // Leaving here keeps pid at -1, so started() is false.
    if (output == Output::captured && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    describeDescriptors(actions, output, pipeEnds[1], handOver);
    pid_t child = -1;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    // The child holds its own copy of the write end; were this one left open, readOutput would
    // never see the end of the output.
    if (pipeEnds[1] >= 0)
        close(pipeEnds[1]);
    if (failed != 0)
    {
        if (pipeEnds[0] >= 0)
            close(pipeEnds[0]);
        return;
    }
    pid = child;
    outputPipe = pipeEnds[0];
}

SpawnedProcess::~SpawnedProcess()
{
    kill();
    if (outputPipe >= 0)
        close(outputPipe);
}

std::string SpawnedProcess::readOutput(int timeoutMs)
{
    std::string text;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (outputPipe >= 0)
    {
        pollfd ready{outputPipe, POLLIN, 0};
        const int polled = poll(&ready, 1, millisecondsLeft(deadline));
        // A signal only interrupts the wait; the next round polls again with the time that is
        // left.
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        char buffer[4096];
        const auto got = read(outputPipe, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 means every write end is closed. Setting the pipe to -1 makes later calls
        // return empty text and keeps the destructor from closing it again.
        if (got <= 0)
        {
            close(outputPipe);
            outputPipe = -1;
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

int SpawnedProcess::waitForExit(int timeoutMs)
{
    if (pid <= 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reaped)
    {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid)
        {
            reaped = true;
            // An exit code of 3 gives 3; death by a signal gives -1.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
        else if (done < 0 && errno != EINTR)
        {
            // No child is left to collect, so the loop ends and status keeps its -1.
            reaped = true;
        }
        else if (millisecondsLeft(deadline) == 0)
        {
            return -1;
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return status;
}

void SpawnedProcess::kill()
{
    // Once the child is reaped, its number may belong to another process, which must not get the
    // signal.
    if (pid <= 0 || reaped)
        return;
    ::kill(pid, SIGKILL);
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR)
    {
    }
    reaped = true;
    status = -1;
}
} // namespace testing_support
