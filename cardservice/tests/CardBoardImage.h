#pragma once
// The simulated analysis card of a process test: its board image under the
// test's run root, which the real Cardd (UNIT_SIM=1, UNIT_SIM_BOARD=card)
// maps too, and this process's own view of it for the card's inputs and
// its access log.

#include "BoardImage.h"
#include "SimBackend.h"
#include "SimImageLayout.h"
#include "SimProfile.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class cCardBoardImage
{
public:
    // The healthy card, or the given profile text. False with Error().
    bool Create(const std::string& profileText = "")
    {
        cSimProfile profile;
        const bool parsed = profileText.empty() ? cSimProfile::Default("card", &profile)
                                                : profile.Parse(profileText, &msError);
        if (!parsed)
            return Fail("profile: " + msError);
        std::unique_ptr<cBoardImage> image =
            cBoardImage::Create(cBoardImage::DefaultPath("card"), profile, true, &msError);
        if (!image)
            return Fail(msError);
        mpSim = std::make_unique<cSimBackend>(std::move(image));
        miSlot = mpSim->Image().FindSlot("/dev/mem");
        return miSlot >= 0 || Fail("no card logic on /dev/mem");
    }
    const std::string& Error() const { return msError; }

    // An input of the card's logic (see cSimFpgaCard); false with Error().
    bool Input(const std::vector<std::string>& args)
    {
        std::string message;
        return mpSim->SetInput(miSlot, args, &message) == 0 || Fail(message);
    }
    cSimBackend& Sim() { return *mpSim; }
    int Slot() const { return miSlot; }
    uint64_t Mark() { return mpSim->Image().NextSeq(); }

    // Accesses since the mark: reads of one address, writes to it (values).
    size_t ReadsOf(uint64_t mark, uint32_t address) { return Count(mark, SimOp_Read, address); }
    std::vector<uint32_t> WritesTo(uint64_t mark, uint32_t address)
    {
        std::vector<uint32_t> out;
        for (const SimLogEntry_t& e : mpSim->Image().LogSince(mark)) {
            if (e.op == SimOp_Write && e.address == address) {
                uint32_t v;
                std::memcpy(&v, e.data, 4);
                out.push_back(v);
            }
        }
        return out;
    }
    size_t Count(uint64_t mark, uint8_t op, int64_t address = -1)
    {
        size_t n = 0;
        for (const SimLogEntry_t& e : mpSim->Image().LogSince(mark))
            n += e.op == op && (address < 0 || e.address == uint32_t(address)) ? 1 : 0;
        return n;
    }

private:
    bool Fail(const std::string& error)
    {
        msError = error;
        return false;
    }

    std::unique_ptr<cSimBackend> mpSim;
    int miSlot = -1;
    std::string msError;
};
