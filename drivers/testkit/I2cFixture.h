#pragma once
// The driver fixture with the I2C buses opened on request, the chips' state
// and faults, and the I2C messages of the access log.

#include "DriverFixture.h"

#include "I2cDevice.h"
#include "OvrelEepromConfig.h"
#include "PromM24512xx.h"
#include "testsupport/CaptureStd.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class cI2cFixture : public cDriverFixture
{
protected:
    // Deletes the identity EEPROM's instances only: the next ones read the
    // chip afresh on the same board and buses, as a new process would.
    static void DeleteIdentity()
    {
        OvrelEepromConfig::DeleteInstance();
        cPromM24512xx::DeleteInstance();
    }
    void OpenBuses(int count = 6) { ASSERT_EQ(cI2cDevice::InitDeviceManager(count), 0); }

    int Chip(const char* node, int address) { return mpSim->Image().FindSlot(node, address); }
    template <class T> T& ChipState(int slot) { return *static_cast<T*>(mpSim->Image().State(slot)); }
    void ChipInput(int slot, const std::vector<std::string>& args)
    {
        std::string message;
        ASSERT_EQ(mpSim->SetInput(slot, args, &message), 0) << message;
    }
    void ChipFault(int slot, int64_t address, uint8_t ops, int count, int err = EIO)
    {
        ASSERT_GE(mpSim->Image().AddFault(slot, address, ops, count, err), 0);
    }

    // One I2C message of the access log.
    struct I2cMsg_t {
        int slot;           // the chip that took it, or the bus that nobody answered on
        char op;            // 'R' or 'W'
        uint32_t address;   // 7-bit I2C address
        std::vector<uint8_t> data; // the first bytes moved
        uint32_t len;
        int result;
    };
    std::vector<I2cMsg_t> I2cLog()
    {
        std::vector<I2cMsg_t> out;
        cBoardImage& img = mpSim->Image();
        for (const SimLogEntry_t& e : img.LogSince(muMark)) {
            if ((e.op != SimOp_Read && e.op != SimOp_Write) || e.slot == 0xFFFF ||
                std::strncmp(img.Slot(e.slot).node, "/dev/i2c-", 9) != 0)
                continue;
            out.push_back(I2cMsg_t{e.slot, e.op == SimOp_Read ? 'R' : 'W', e.address,
                                   std::vector<uint8_t>(e.data, e.data + e.dataLen), e.totalLen, e.result});
        }
        return out;
    }
    // Messages of the log addressed to address (taken or refused).
    std::vector<I2cMsg_t> MessagesTo(uint32_t address)
    {
        std::vector<I2cMsg_t> out;
        for (const I2cMsg_t& m : I2cLog())
            if (m.address == address)
                out.push_back(m);
        return out;
    }

    // What the loggers print on the console while f runs (Critical lines
    // always; the rest with the console attached).
    static std::string Console(const std::function<void()>& f)
    {
        const testsupport::CapturedOutput captured = testsupport::CaptureStdStreams(f);
        return captured.err + captured.out;
    }
};
