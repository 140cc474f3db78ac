/*
 * Widens the extremes with each update; the range flag includes both limits and changes only in
 * Update, not when SetLimits is called.
 */
#include "ValueMonitor.h"

void cValueMonitor::Init(int min, int current, int max)
{
    miMin = min;
    miCurrent = current;
    miMax = max;
}

void cValueMonitor::SetLimits(int low, int high)
{
    miLowLimit = low;
    miHighLimit = high;
    mbCheckRange = true;
}

void cValueMonitor::Update(int v)
{
    miCurrent = v;
    if (v < miMin)
        miMin = v;
    if (v > miMax)
        miMax = v;
    mbOutOfRange = mbCheckRange && (v < miLowLimit || v > miHighLimit);
}
