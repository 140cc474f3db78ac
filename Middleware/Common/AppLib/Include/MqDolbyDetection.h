#pragma once
// The Dolby detection status: a JSON array of 16 texts on
// "HwmDolbyDetectionStatus" (kTopicHwmDolbyDetectionStatus and its probe
// forms), element i for meter i + 1, one of the words below. Rackd writes it
// (rackd::HwmJsonMessageCreater); Barview reads it (cZmqSubDolbyStatus); the
// stream publishers relay it whole.

namespace mqdolbydetection {

constexpr int kMeters = 16;

constexpr const char* kPcm = "PCM";           // no Dolby on the meter
constexpr const char* kDolby = "Dolby";       // Dolby, not zoomable
constexpr const char* kZoomable = "Zoomable"; // Dolby on a zoomable pair
constexpr const char* kReplaced = "Replaced"; // read by Barview; Rackd does not write it

} // namespace mqdolbydetection
