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
} // namespace formats
