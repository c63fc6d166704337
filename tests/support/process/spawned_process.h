#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child program for tests, started with posix_spawn. Tests run in
// multi-threaded processes (a message thread, an audio thread, the
// sanitizers' own); a plain fork copies every other thread's locks as they
// are, and a child that then allocates before exec can hang for ever on one.
// posix_spawn runs nothing of ours between the fork and exec.
namespace testing_support
{
class SpawnedProcess
{
public:
    enum class Output
    {
        discarded, // standard output and standard error go to /dev/null
        captured,  // standard output is read with readOutput; standard error is discarded
        inherited  // both are this process's
    };

    // Starts the program (looked up in PATH when the name has no slash) with
    // the arguments, the first of which is the program; no shell is involved.
    // handOver, when not -1, is a descriptor of this process the child gets
    // as descriptor 3 (for a program told to write to "fd 3").
    explicit SpawnedProcess(const std::vector<std::string>& arguments, Output output = Output::discarded,
                            int handOver = -1);
    // Kills and reaps a child still running.
    ~SpawnedProcess();

    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }

    // What the child wrote to its standard output until it closed it or the
    // time ran out (captured output only).
    std::string readOutput(int timeoutMs);
    // Waits for the child to exit; its exit status, or -1 when it was killed
    // by a signal, never started, or is still running when the time runs out.
    int waitForExit(int timeoutMs);
    // Ends the child at once (SIGKILL) and reaps it.
    void kill();

private:
    pid_t pid = -1;
    int outputPipe = -1;
    bool reaped = false;
    int status = -1;
};
} // namespace testing_support
