/*
 * A render is written to a hidden sibling of the target and gets its real name within the same
 * folder once it is complete. The constructor derives the temporary name from the target and the
 * process id and clears it, the caller fills that file, and commit() moves it. The destructor
 * deletes whatever was not committed. removeLeftovers() reads the same name pattern backwards to
 * find files whose process is gone.
 */
#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morlane
{
namespace
{
const juce::String kMarker = ".pulsane-render-";
const juce::String kSuffix = ".part";

juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::Result failure(const juce::File& target, int error)
{
    return juce::Result::fail("cannot move the finished file into place at " + quoted(target) + ": " +
                              juce::String(std::strerror(error)));
}

juce::Result exists(const juce::File& target)
{
    return juce::Result::fail(quoted(target) + " appeared while rendering; add --force to replace it");
}

// The process id a leftover's name carries, or -1 when the name is not one of ours.
int processIdOf(const juce::String& name)
{
    // ".a.wav.pulsane-render-123.part" loses its suffix, has the marker at index 6 and gives 123.
    // Searching for the last marker keeps this right when the target's own name contains one.
    if (!name.startsWithChar('.') || !name.endsWith(kSuffix))
        return -1;
    const auto stem = name.dropLastCharacters(kSuffix.length());
    const int marker = stem.lastIndexOf(kMarker);
    // Covers both a missing marker (-1) and a name with nothing between the dot and the marker.
    if (marker <= 1)
        return -1;
    const auto digits = stem.substring(marker + kMarker.length());
    // Nine digits stay below the largest int, so the conversion cannot overflow.
    if (digits.isEmpty() || digits.length() > 9 || !digits.containsOnly("0123456789"))
        return -1;
    return digits.getIntValue();
}

bool processIsRunning(int processId)
{
    // Signal 0 delivers nothing and just tests the id. EPERM means that the process exists but
    // belongs to another user, so it counts as running.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

bool ownedByMe(const juce::File& file)
{
    struct stat status = {};
    // lstat does not follow a symbolic link, so a link fails the regular file test whatever it
    // points to.
    return ::lstat(file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid();
}
} // namespace

OutputFile::OutputFile(const juce::File& targetFile, bool replaceExisting)
    : target(targetFile),
      temporary(targetFile.getSiblingFile(temporaryNameFor(targetFile, static_cast<int>(::getpid())))),
      replace(replaceExisting)
{
    // The framework's output stream appends to a file that exists.
    temporary.deleteFile();
}

OutputFile::~OutputFile()
{
    // A failed commit() leaves the flag false, so the rendered data goes with the object in that
    // case too.
    if (!committed)
        temporary.deleteFile();
}

juce::String OutputFile::temporaryNameFor(const juce::File& file, int processId)
{
    return "." + file.getFileName() + kMarker + juce::String(processId) + kSuffix;
}

juce::Result OutputFile::commit()
{
    const auto from = temporary.getFullPathName().toStdString();
    const auto to = target.getFullPathName().toStdString();
    if (replace)
    {
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return failure(target, errno);
        committed = true;
        return juce::Result::ok();
    }

    // Moved only where no file is: in one step where the file system can,
    // else by a second link, else (file systems without links) checked first.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    {
        if (errno == EEXIST)
            return exists(target);
        // These three errors mean that the kernel or file system lacks the no-replace rename; any
        // other is a real failure and ends here.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return failure(target, errno);
        // link() fails when the target exists instead of replacing it, which keeps the promise not
        // to overwrite.
        if (::link(from.c_str(), to.c_str()) == 0)
        {
            ::unlink(from.c_str());
        }
        else
        {
            // The target is looked for explicitly because the plain rename below would replace it
            // silently.
            if (errno == EEXIST || target.exists())
                return exists(target);
            if (std::rename(from.c_str(), to.c_str()) != 0)
                return failure(target, errno);
        }
    }
    committed = true;
    return juce::Result::ok();
}

int OutputFile::removeLeftovers(const juce::File& folder)
{
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*" + kSuffix, juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        const int processId = processIdOf(file.getFileName());
        // The id must be tested for zero and below first, since kill() treats such values as
        // process groups. This process's own files are skipped because they may still be in use.
        if (processId <= 0 || processId == static_cast<int>(::getpid()) || processIsRunning(processId) ||
            !ownedByMe(file))
            continue;
        if (file.deleteFile())
            ++removed;
    }
    return removed;
}
} // namespace morlane
