#pragma once

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/vsttypes.h>

// The SDK's names as the VST3 entry uses them, and the IDs of its classes as 3.0.1
// published them (hosts store them in their sessions): four 32-bit words, the last two
// the maker's and the plug-in's codes, "Mrln" and "Pls3".
namespace morlane
{
namespace Vst = Steinberg::Vst;
using Steinberg::FIDString, Steinberg::FUnknown, Steinberg::IBStream, Steinberg::int32, Steinberg::TBool,
    Steinberg::tresult, Steinberg::TUID, Steinberg::uint32;

inline const TUID kComponentClassID = INLINE_UID(0xABCDEF01, 0x9182FAEB, 0x4D726C6E, 0x506C7333);
inline const TUID kControllerClassID = INLINE_UID(0xABCDEF01, 0x1234ABCD, 0x4D726C6E, 0x506C7333);
inline const TUID kCompatibilityClassID = INLINE_UID(0xABCDEF01, 0xC0DEF00D, 0x4D726C6E, 0x506C7333);
} // namespace morlane
