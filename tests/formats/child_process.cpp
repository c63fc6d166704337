#include "child_process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace formats
{
namespace
{
std::string slurp(const juce::File& file)
{
    std::ifstream in(file.getFullPathName().toStdString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
// Starts a program (no shell) with the environment's variables, some replaced, and the
// given descriptors as its standard input, output and error (-1: /dev/null). The tests run
// in multi-threaded processes, where a child made by fork that allocates before exec (as
// setenv does) can hang on a lock another thread held: posix_spawn runs nothing of ours
// between the two. Returns the process id, or -1.
pid_t spawn(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment, int in,
            int out, int err)
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry(*variable);
        if (environment.count(entry.substr(0, entry.find('='))) == 0)
            variables.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int descriptors[] = {in, out, err};
    for (int target = 0; target < 3; ++target)
    {
        if (descriptors[target] >= 0)
            posix_spawn_file_actions_adddup2(&actions, descriptors[target], target);
        else
            posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int openForWriting(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}
} // namespace

ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment)
{
    juce::TemporaryFile outFile, errFile;
    ProcessResult result;

    const int out = openForWriting(outFile.getFile().getFullPathName().toStdString());
    const int err = openForWriting(errFile.getFile().getFullPathName().toStdString());
    const pid_t pid = out >= 0 && err >= 0 ? spawn(arguments, environment, -1, out, err) : -1;
    if (out >= 0)
        close(out);
    if (err >= 0)
        close(err);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(outFile.getFile());
    result.err = slurp(errFile.getFile());
    return result;
}

int startProcess(const std::vector<std::string>& arguments)
{
    return static_cast<int>(spawn(arguments, {}, -1, -1, -1));
}

RunningProcess::RunningProcess(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment, const juce::File& log)
{
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) // the child gets its end as its input, and no other descriptor
        return;
    const int out = openForWriting(log.getFullPathName().toStdString());
    const pid_t child = out >= 0 ? spawn(arguments, environment, fds[0], out, out) : -1;
    if (out >= 0)
        close(out);
    close(fds[0]);
    pid = static_cast<int>(child);
    input = fds[1];
}

RunningProcess::~RunningProcess()
{
    if (input >= 0)
        close(input);
    if (pid <= 0)
        return;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        juce::Thread::sleep(50);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool RunningProcess::isRunning()
{
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
        pid = -1; // ended, and waited for: its number is no longer ours
    return pid > 0;
}
} // namespace formats
