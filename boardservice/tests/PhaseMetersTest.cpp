// The phase meters on the simulated logic: nothing is read before the
// supervisor reports the system OK; then the reader starts once and each
// step polls it, so opposite-phase products of a display pair set its bit.

#include "boardservice/PhaseMeters.h"
#include "FpgaMatrix.h"
#include "FpgaPhaseReader.h"
#include "JsonParseSysStatus.h"
#include "ServiceFixture.h"

#include <string>

namespace {

using rackd::cPhaseMeters;

class PhaseMetersTest : public cServiceFixture
{
protected:
    void Mem(uint32_t address, uint32_t value) { Input({"mem", std::to_string(address), std::to_string(value)}); }
};

TEST_F(PhaseMetersTest, ReaderStartsAfterTheSystemIsOkAndEachStepPollsIt)
{
    cPhaseMeters* phase = cPhaseMeters::GetInstance();
    cFpgaPhaseReader* reader = cFpgaPhaseReader::GetInstance();
    ASSERT_NE(reader, nullptr);
    // Display pair 0 of programme 0 on logic meters 4/5 (correlator 2), fed
    // x.y = -x.x, y.y = x.x: correlation -1 (the phase bank behind write
    // pointer 200).
    DispMtrs2FpgaMtrs()[0] = 4;
    const uint32_t base = 4096 + 128;
    Mem(base + 3 * 2, 1000);
    Mem(base + 3 * 2 + 1, uint32_t(-1000));
    Mem(base + 3 * 2 + 2, 1000);

    const struct {
        bool systemOk;
        int state;
        bool started;
    } steps[] = {{false, 1, false}, {false, 1, false}, {true, 2, false}, {true, 3, true}, {true, 3, true}};
    for (const auto& s : steps) {
        cJsonParseSysStatus::SetSysStatusTo(s.systemOk);
        phase->Process();
        EXPECT_EQ(phase->GetState(), s.state);
        EXPECT_EQ(reader->mbStarted, s.started);
    }
    EXPECT_EQ(reader->GetPhaseMask(0), 0u);
    for (int block = 0; block < 4; ++block) {
        Input({"phase-wp", std::to_string(130 + block)});
        phase->Process();
    }
    EXPECT_EQ(reader->GetPhaseMask(0), 0x1u) << "four blocks in opposite phase";
    // A system status that goes bad later does not stop the polling.
    cJsonParseSysStatus::SetSysStatusTo(false);
    phase->Process();
    EXPECT_EQ(phase->GetState(), 3);
}

} // namespace
