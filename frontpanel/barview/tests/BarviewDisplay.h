#pragma once
// One meter display under test: how it is started, where it publishes,
// with the recorder of that, and the reader of its test probe.

#include "FpPeerRecorder.h"
#include "FpProbeReader.h"
#include "testsupport/Process.h"

#include <string>

namespace barviewtest {

struct BarviewDisplay
{
    BarviewDisplay(const char* arg, const char* own)
        : argument(arg), ownEndpoint(own)
    {
    }

    const char* argument;
    const char* ownEndpoint;
    std::string probeFolder;
    testsupport::cProcess process;
    fptest::cFpPeerRecorder out;           // what it publishes
    fptest::cFpProbeReader probe{process}; // its test probe
};

} // namespace barviewtest
