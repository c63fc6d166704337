#pragma once

namespace morlane
{
// Which pattern plays when notes choose patterns as well as the "PatternNumber"
// parameter. A note's choice plays from its sample and holds over the parameter
// until the parameter moves: as long as every block reads the parameter at the value
// it had when the note came, the note's pattern plays; once a block reads another
// value (the host has followed the note, or automation or the window chose again),
// the parameter rules again. So a host that writes the note's pattern back hears no
// difference, and one that never does keeps the note's pattern until it is told
// otherwise.
class PatternSelection
{
public:
    // Once per block, with the pattern index the parameter gives: the index the block
    // starts with.
    int beginBlock(int parameterIndex) noexcept
    {
        if (chosen >= 0 && parameterIndex != parameterAtChoice)
            chosen = -1;
        parameterAtChoice = parameterIndex;
        return chosen >= 0 ? chosen : parameterIndex;
    }

    // A note chose this index during the block.
    void choose(int index) noexcept { chosen = index; }

    // The note's choice that holds over the parameter, or -1.
    int getChosen() const noexcept { return chosen; }

private:
    int chosen = -1;
    int parameterAtChoice = -1;
};
} // namespace morlane
