#include "plugin/vst3/vst3_state_trailer.h"

#include <cstring>

namespace morlane
{
namespace
{
constexpr char kIdentifier[] = "JUCEPrivateData";
constexpr size_t kIdentifierSize = sizeof(kIdentifier) - 1;
constexpr size_t kSizeField = sizeof(juce::uint64);
const juce::Identifier kBypass{"Bypass"};
} // namespace

Vst3StateTrailer::Contents Vst3StateTrailer::read(const void* state, size_t size)
{
    const auto* bytes = static_cast<const char*>(state);
    if (size < kSizeField + kSizeField + kIdentifierSize ||
        std::memcmp(bytes + size - kIdentifierSize, kIdentifier, kIdentifierSize) != 0)
        return {size, std::nullopt};
    juce::uint64 treeSize = 0;
    std::memcpy(&treeSize, bytes + size - kIdentifierSize - kSizeField, kSizeField);
    treeSize = juce::ByteOrder::swapIfBigEndian(treeSize);
    const size_t trailerSize = kSizeField + kSizeField + kIdentifierSize;
    if (treeSize > size - trailerSize)
        return {size, std::nullopt};
    const size_t chunkSize = size - trailerSize - static_cast<size_t>(treeSize);
    const auto tree = juce::ValueTree::readFromData(bytes + chunkSize + kSizeField, static_cast<size_t>(treeSize));
    return {chunkSize, static_cast<bool>(tree.getProperty(kBypass, false))};
}

void Vst3StateTrailer::append(juce::MemoryBlock& state, bool bypassed)
{
    juce::MemoryOutputStream tree;
    juce::ValueTree(kIdentifier).setProperty(kBypass, bypassed, nullptr).writeToStream(tree);
    juce::MemoryOutputStream trailer(state, true);
    trailer.writeInt64(0);
    trailer.write(tree.getData(), tree.getDataSize());
    trailer.writeInt64(static_cast<juce::int64>(tree.getDataSize()));
    trailer.write(kIdentifier, kIdentifierSize);
}
} // namespace morlane
