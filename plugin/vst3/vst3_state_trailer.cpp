/*
 * Splits a saved component state into the plug-in's chunk and the bypass trailer, and writes that
 * trailer. read works backwards from the end: identifier, tree size, then the tree, which it
 * compares with what treeOf produces for either bypass value.
 */
#include "plugin/vst3/vst3_state_trailer.h"

#include <cstring>

namespace morlane
{
namespace
{
constexpr char kIdentifier[] = "JUCEPrivateData";
constexpr size_t kIdentifierSize = sizeof(kIdentifier) - 1;
// Two 8-byte integers and the 15 identifier characters without their terminator: 31 bytes around
// the tree.
constexpr size_t kFramingSize = 2 * sizeof(juce::uint64) + kIdentifierSize;

juce::MemoryBlock treeOf(bool bypassed)
{
    juce::MemoryOutputStream tree;
    juce::ValueTree(kIdentifier).setProperty("Bypass", bypassed, nullptr).writeToStream(tree);
    return tree.getMemoryBlock();
}
} // namespace

Vst3StateTrailer::Contents Vst3StateTrailer::read(const void* state, size_t size)
{
    const auto* bytes = static_cast<const char*>(state);
    if (size < kFramingSize || std::memcmp(bytes + size - kIdentifierSize, kIdentifier, kIdentifierSize) != 0)
        return {size, std::nullopt};
    juce::uint64 treeSize = 0;
    std::memcpy(&treeSize, bytes + size - kIdentifierSize - sizeof(treeSize), sizeof(treeSize));
    treeSize = juce::ByteOrder::swapIfBigEndian(treeSize);
    // Compared by subtraction, which cannot wrap after the size check above, whereas adding to a
    // huge stored size could.
    if (treeSize > size - kFramingSize)
        return {size, std::nullopt};
    // A 200-byte state with a 40-byte tree leaves a chunk of 200 - 31 - 40 = 129 bytes.
    const size_t chunkSize = size - kFramingSize - static_cast<size_t>(treeSize);
    const juce::MemoryBlock tree(bytes + chunkSize + sizeof(juce::uint64), static_cast<size_t>(treeSize));
    for (const bool bypassed : {false, true})
        if (tree == treeOf(bypassed))
            return {chunkSize, bypassed};
    return {chunkSize, std::nullopt};
}

void Vst3StateTrailer::append(juce::MemoryBlock& state, bool bypassed)
{
    const auto tree = treeOf(bypassed);
    juce::MemoryOutputStream trailer(state, true);
    trailer.writeInt64(0);
    trailer.write(tree.getData(), tree.getSize());
    trailer.writeInt64(static_cast<juce::int64>(tree.getSize()));
    trailer.write(kIdentifier, kIdentifierSize);
}
} // namespace morlane
