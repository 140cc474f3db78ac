#pragma once
// The loudness configuration and command model in one include.

#include "LuCmd.h"
#include "LuConf.h"
#include "LuTypes.h"
