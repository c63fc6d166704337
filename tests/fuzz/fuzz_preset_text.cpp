// The preset text parser and the document reader with any bytes, as a preset
// file's contents, no instance or file involved: whatever parses is read into
// sound values (see requireSoundReading).
#include "document_checks.h"

#include <algorithm>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_checks::documentReader();
    const auto sizeInBytes = static_cast<int>(std::min<size_t>(size, INT_MAX));
    if (const auto document = morlane::StateDocument::parseDocumentText(data, sizeInBytes))
        fuzz_checks::requireSoundReading(*document);
    return 0;
}
