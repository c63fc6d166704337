// The state chunk parser and reader with any bytes, no instance involved: a
// chunk is accepted only with the plug-in's document in it, and what is read
// from it is sound (see requireSoundReading).
#include "document_checks.h"
#include "engine/identity.h"

#include <algorithm>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_checks::documentReader();
    const auto sizeInBytes = static_cast<int>(std::min<size_t>(size, INT_MAX));
    const auto document = morlane::StateDocument::parseChunk(data, sizeInBytes);
    if (document == nullptr)
        return 0;
    fuzz_checks::require(document->hasTagName(morlane::kManufacturer),
                         "an accepted chunk holds the plug-in's document");
    fuzz_checks::requireSoundReading(*document);
    return 0;
}
