#pragma once
// What a back-end program that was killed and started again must come back
// to, read from what it publishes. Each message of the topics below gives
// one state line "<program> <part>: <state>"; any other message gives an
// empty text.
//   HwmSignalStatus        "Rackd signal: PresetCount=N ClkSrcLockStatus=L"
//   DispMtrs2FpgaMtrs-1    "Rackd meter map: <the document>"
//   HwmVolume              "Rackd volume: Value=V Mute=true|false"
//   ProbeMeterData-1       "Cardd matrix: PresetCount=N MetersValidSrcBits=0xXXXX ClockSrcLockStatus=L"
//   LoudnessData           "<reader> readings: cluster N" (reader: Loudd or Cardloud-1, by endpoint)
// Malformed messages of these topics give "<program> <part>: malformed".

#include "MqSubscriber.h"

#include <string>

std::string UnitStateLine(const MqMessage& message, const std::string& loudnessReader);

// The key of a state line: the text before ": " (the whole line without one).
std::string UnitStateKey(const std::string& line);
