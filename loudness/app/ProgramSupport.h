#pragma once
// Start-up and command helpers that both loudness programs use in the same
// way.

#include "Logger.h"

#include <cstdint>

// The Logger at Debug with the console on, named (at most 6 characters
// survive), attached to the log sink; null when it cannot be created.
Logger* SetUpProgramLogger(const char* name);

// A decimal number of at most 9 digits and nothing else; false otherwise.
bool ParseDecimal(const char* text, uint32_t& value);

// The heartbeat monitor's "HbAppCmd": -1 (leave the loop, logged at Warn)
// for 9 and 100, 0 otherwise (an unparsable document is logged at Error).
// The messages go out when level (the caller's class level) allows.
int HandleHbAppCommand(const char* data, Logger* logger, LogLevel_e level);
