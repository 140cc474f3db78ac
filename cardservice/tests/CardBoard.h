#pragma once
// The analysis card for one test in this process: the card's logic model on
// a simulated board behind the plat seam (its block clock told, not
// running), a fake clock, a private run root, and every process-wide object
// (the card's singletons and the values its classes share) reset before and
// after the test by the singleton registry.

#include "testsupport/SimBoardTest.h"

#include "cardservice/JsonParser.h"
#include "cardservice/StartUpObjects.h"

#include "MqSignals.h"
#include "Plat.h"
#include "Singleton.h"
#include "SimFpgaCard.h"

#include <cstring>
#include <string>
#include <vector>

class cCardBoard : public testsupport::cSimBoardTest
{
public:
    static constexpr uint32_t kMeasure = 0x80030000u;
    static constexpr uint32_t kSdi = 0x80000000u;

protected:
    void SetUp() override
    {
        cSimBoardTest::SetUp();
        UseFakeClock();
        SingletonRegistry::ResetAll();
        UseBoard(R"({"board": "card", "devices": [
          {"node": "/dev/mem", "model": "zynq-card", "config": {"clock": "off"}}]})");
        mCard = Slot("/dev/mem");
    }
    void TearDown() override
    {
        SingletonRegistry::ResetAll();
        // The stop request is a signal handler's flag, not a singleton.
        MqClearStopRequest();
        cSimBoardTest::TearDown();
    }

    void Card(const std::vector<std::string>& input) { ChipInput(mCard, input); }
    // Cardd's objects as its set-up makes them (the dispatcher only looks
    // up the others); what exists is kept. The dispatcher, or null.
    static cardd::cJsonParser* MakeProgramObjects()
    {
        (void)MakeInOrder(cardd::StartUpOrder());
        return cardd::cJsonParser::Existing();
    }
    SimFpgaCardState_t& Logic() { return State<SimFpgaCardState_t>(mCard); }
    uint64_t Mark() { return mBoard.Mark(); }
    std::vector<SimLogEntry_t> LogSince(uint64_t mark) { return mBoard.Image().LogSince(mark); }

    // The words written to one register since the mark, in order (the index
    // register: the sequence of measurement entries read).
    std::vector<uint32_t> WritesTo(uint64_t mark, uint32_t address)
    {
        std::vector<uint32_t> out;
        for (const SimLogEntry_t& e : LogSince(mark)) {
            if (e.op == SimOp_Write && e.address == address) {
                uint32_t v;
                std::memcpy(&v, e.data, 4);
                out.push_back(v);
            }
        }
        return out;
    }
    size_t AccessesSince(uint64_t mark)
    {
        size_t n = 0;
        for (const SimLogEntry_t& e : LogSince(mark))
            n += e.op == SimOp_Read || e.op == SimOp_Write ? 1 : 0;
        return n;
    }

    int mCard = -1;
};
