#pragma once
// The heartbeat monitor's message readers in one include.

#include "JsonParseHbMonCommand.h"
#include "JsonParseSysStatus.h"
