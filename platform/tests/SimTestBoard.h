#pragma once
// A simulated board built from a profile text for one test, behind the plat
// seam, with a fake clock and a private run root (the identity EEPROM's key
// is made there). Helpers speak the kernel's own I2C structures.

#include "BoardImage.h"
#include "FakeClock.h"
#include "Plat.h"
#include "PlatBackend.h"
#include "PlatClock.h"
#include "SimBackend.h"
#include "SimProfile.h"
#include "testsupport/RunRootTest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <string>
#include <vector>

class cSimTestBoard : public testsupport::cRunRootTest
{
protected:
    void SetUp() override
    {
        testsupport::cRunRootTest::SetUp();
        mpPreviousClock = plat::InstallClock(&mClock);
    }
    void TearDown() override
    {
        plat::InstallBackend(nullptr);
        plat::InstallClock(mpPreviousClock);
    }

    void Board(const std::string& json)
    {
        cSimProfile profile;
        std::string error;
        ASSERT_TRUE(profile.Parse(json, &error)) << error;
        std::unique_ptr<cBoardImage> image = cBoardImage::Create(mRunRoot.Under("/main.board"), profile, true, &error);
        ASSERT_NE(image, nullptr) << error;
        auto sim = std::make_unique<cSimBackend>(std::move(image));
        mpSim = sim.get();
        plat::InstallBackend(std::move(sim));
    }

    int Slot(const char* node, int64_t address = -1) { return mpSim->Image().FindSlot(node, address); }
    template <class T> T& State(int slot) { return *static_cast<T*>(mpSim->Image().State(slot)); }
    void Input(int slot, const std::vector<std::string>& args)
    {
        std::string message;
        ASSERT_EQ(mpSim->SetInput(slot, args, &message), 0) << message;
    }
    uint64_t Mark() { return mpSim->Image().NextSeq(); }
    std::vector<SimLogEntry_t> LogSince(uint64_t seq) { return mpSim->Image().LogSince(seq); }

    struct Msg {
        uint16_t address;
        bool read;
        std::vector<uint8_t> data; // bytes to write, or room for the bytes read
    };
    // One I2C_RDWR request: the ioctl's result (messages done, or -1) and
    // errno in *err.
    static int Xfer(int fd, std::vector<Msg>& msgs, int* err = nullptr)
    {
        std::vector<struct i2c_msg> raw;
        for (Msg& m : msgs)
            raw.push_back({m.address, uint16_t(m.read ? I2C_M_RD : 0), uint16_t(m.data.size()), m.data.data()});
        struct i2c_rdwr_ioctl_data request = {raw.data(), uint32_t(raw.size())};
        errno = 0;
        const int rc = plat::Ioctl(fd, I2C_RDWR, &request);
        if (err != nullptr)
            *err = rc < 0 ? errno : 0;
        return rc;
    }
    // Write of bytes to address; 0 or the errno.
    static int Send(int fd, uint16_t address, std::vector<uint8_t> bytes)
    {
        std::vector<Msg> m{{address, false, std::move(bytes)}};
        int err = 0;
        Xfer(fd, m, &err);
        return err;
    }
    // Write of the register/address bytes, then a read of n bytes in one
    // transfer; *err gets 0 or the errno.
    static std::vector<uint8_t> Fetch(int fd, uint16_t address, std::vector<uint8_t> pointer, size_t n,
                                      int* err = nullptr)
    {
        std::vector<Msg> m;
        if (!pointer.empty())
            m.push_back({address, false, std::move(pointer)});
        m.push_back({address, true, std::vector<uint8_t>(n, 0xA5)});
        int e = 0;
        Xfer(fd, m, &e);
        if (err != nullptr)
            *err = e;
        return m.back().data;
    }

    cSimBackend* mpSim = nullptr;
    cFakeClock mClock;

private:
    cPlatClock* mpPreviousClock = nullptr;
};
