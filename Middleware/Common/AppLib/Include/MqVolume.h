#pragma once
// The volume document: one JSON object on "AppVolume" (kTopicAppVolume: the
// application server sets the volume, Rackd reads it) and "HwmVolume"
// (kTopicHwmVolume: Rackd's state, read by the front panels
// (cVolumeSettingsParser) and the unit's tools). "HwmVolume" adds kDimCut.

namespace mqvolume {

constexpr const char* kValue = "Value";               // the 10-bit volume register
// The level as a share of full scale: Rackd writes hundredths of a per
// cent, the application server per cent; Rackd acts on kValue alone.
constexpr const char* kValueInPrcnt = "ValueInPrcnt";
constexpr const char* kMute = "Mute";                 // boolean
constexpr const char* kDimCut = "DimCut";             // Rackd's mute-or-dim state

} // namespace mqvolume
