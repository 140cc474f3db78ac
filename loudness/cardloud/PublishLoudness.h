#pragma once
// What the loudness calculation calls to publish: a facade over the
// program's publisher, which sends nothing until PublishLoudnessInit has
// taken it.

#include "LoudnessData.h"

#include <cstdint>

namespace cardloud {

void PublishLoudnessInit();
// Always 0; nothing is sent without a publisher.
int PublishLoudnessData(const LoudnessData_t& data, int16_t valid, int16_t cmd, int16_t cluster);
void PublishLoudnessConf(const char* topic, const char* json);
void PublishLoudnessCommand(const char* topic, const char* json);
void PublishLoudnessCluster();
void PublishLoudnessCleanup();

} // namespace cardloud
