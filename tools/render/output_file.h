#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// A file the render tool writes: first into a hidden temporary file beside the
// target, named so that it is recognisable as one of this tool's
// (".NAME.pulsane-render-PID.part"), then moved over the target in one step
// once it is complete. Without `replace`, an existing target is never
// overwritten, not even one that appeared while the tool was writing. The
// temporary file is removed when the object goes without being committed.
class OutputFile
{
public:
    OutputFile(const juce::File& target, bool replace);
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where to write the contents.
    const juce::File& getTemporaryFile() const { return temporary; }

    // Moves the finished temporary file into place; a failure names the problem.
    juce::Result commit();

    // The temporary file name of a target, for the process with the given id.
    static juce::String temporaryNameFor(const juce::File& target, int processId);

    // Removes the temporary files that runs of this tool left in `folder` when
    // they were killed: only files named as above whose process is gone.
    // Returns how many were removed.
    static int removeLeftovers(const juce::File& folder);

private:
    juce::File target, temporary;
    bool replace;
    bool committed = false;
};
} // namespace morlane
