#include "child_process.h"

#include <csignal>
#include <fcntl.h>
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
} // namespace

ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment)
{
    juce::TemporaryFile outFile, errFile;
    ProcessResult result;

    const pid_t pid = fork();
    if (pid == 0)
    {
        const int out = open(outFile.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(outFile.getFile());
    result.err = slurp(errFile.getFile());
    return result;
}

int startProcess(const std::vector<std::string>& arguments)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return static_cast<int>(pid);
}

RunningProcess::RunningProcess(const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment, const juce::File& log)
{
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0)
        return;
    const std::string logPath = log.getFullPathName().toStdString();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(fds[0], STDIN_FILENO);
        close(fds[1]);
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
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
