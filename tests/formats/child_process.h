#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace formats
{
// A finished child process: its exit status and what it wrote.
struct ProcessResult
{
    int exitCode = -1;
    std::string out, err;
};

// Runs a program with arguments (no shell), standard output and standard
// error captured separately, optional extra environment variables.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {});

// Starts a program with arguments (no shell) and its output discarded; returns
// its process id without waiting (the caller waits for it with waitpid).
int startProcess(const std::vector<std::string>& arguments);

// A program that runs while its standard input stays open (as jalv does): started with
// arguments (no shell) and extra environment variables, its output into a log file.
// Closing its input ends it; the destructor does that and waits for it, and ends it
// (by its process id) if it has not ended within five seconds.
class RunningProcess
{
public:
    RunningProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                   const juce::File& log);
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    bool isRunning();

private:
    int pid = -1, input = -1;
};
} // namespace formats
