#pragma once

#include <pluginterfaces/base/funknown.h>

namespace morlane
{
// The VST3 classes' IDs, as 3.0.1 published them (hosts store them in their sessions):
// four 32-bit words, the last two the maker's and the plug-in's codes, "Mrln" and "Pls3".
inline const Steinberg::TUID kComponentClassID = INLINE_UID(0xABCDEF01, 0x9182FAEB, 0x4D726C6E, 0x506C7333);
inline const Steinberg::TUID kControllerClassID = INLINE_UID(0xABCDEF01, 0x1234ABCD, 0x4D726C6E, 0x506C7333);
inline const Steinberg::TUID kCompatibilityClassID = INLINE_UID(0xABCDEF01, 0xC0DEF00D, 0x4D726C6E, 0x506C7333);
} // namespace morlane
