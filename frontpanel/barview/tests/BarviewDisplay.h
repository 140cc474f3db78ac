#pragma once
// One meter display under test: how it is started, where it publishes and
// where its page probe speaks, with the recorders of both.

#include "FpPeerRecorder.h"
#include "testsupport/Process.h"

#include <string>

namespace barviewtest {

struct BarviewDisplay
{
    BarviewDisplay(const char* arg, const char* own, const char* probeName)
        : argument(arg), ownEndpoint(own), probeEndpoint(probeName)
    {
    }

    const char* argument;
    const char* ownEndpoint;
    const char* probeEndpoint;
    std::string probeFolder;
    testsupport::cProcess process;
    fptest::cFpPeerRecorder out;   // what it publishes
    fptest::cFpPeerRecorder probe; // its page probe
};

} // namespace barviewtest
