/*
 * Hands out a reference to the shared request record held by the singleton.
 */
#include "ClockSourceRequest.h"

#include "Singleton.h"

cClockSourceRequest& cClockSourceRequest::Instance() { return *cSingleton<cClockSourceRequest>::Get(); }
