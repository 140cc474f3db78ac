#pragma once
// The identity EEPROM on the healthy simulated board (or one with another
// write-cycle time), with the test's own view of the chip and its key.

#include "I2cFixture.h"

#include "SimContext.h"
#include "SimGpioSysfs.h"
#include "SimM24512.h"
#include "SimProfile.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>

class cPromFixture : public cI2cFixture
{
protected:
    void SetUp() override
    {
        cI2cFixture::SetUp();
        Prepare();
    }
    // Rebuilds the healthy board with the EEPROM's write cycle changed.
    void UseWriteCycleUs(int us)
    {
        std::string profile = cSimProfile::DefaultText("main");
        const std::string wc = R"("wcGpio": 915)";
        profile.replace(profile.find(wc), wc.size(), wc + R"(, "writeCycleUs": )" + std::to_string(us));
        UseProfile(profile);
        Prepare();
    }
    SimM24512State_t& Eeprom() { return State<SimM24512State_t>(chip); }
    int WpLine()
    {
        cSimContext ctx(mpSim->Image(), mpSim, gpio);
        return cSimGpioSysfs::LineLevel(ctx, 915);
    }
    // Where the unit's key file is under the run root.
    std::string KeyFile() const { return mRunRoot.Under("/etc/unit/eeprom-identity.key"); }
    // The unit's key as the key file holds it.
    std::vector<uint8_t> Key()
    {
        std::ifstream in(KeyFile());
        std::string hex;
        in >> hex;
        std::vector<uint8_t> key;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            key.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
        return key;
    }
    // AES-256-CTR with a zero counter block, computed here independently.
    std::vector<uint8_t> Ctr(const uint8_t* data, size_t len)
    {
        const std::vector<uint8_t> key = Key();
        EXPECT_EQ(key.size(), 32u);
        std::vector<uint8_t> out(len);
        const uint8_t iv[16] = {};
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key.data(), iv);
        EVP_EncryptUpdate(ctx, out.data(), &n, data, int(len));
        EVP_CIPHER_CTX_free(ctx);
        return out;
    }
    // Stores an identity in the chip as the factory would.
    void Program(const char* serial, const uint8_t managed[6], const uint8_t internal[6])
    {
        std::vector<uint8_t> plain(8192, 0xFF);
        std::memcpy(plain.data(), serial, 6);
        std::memcpy(plain.data() + 6, managed, 6);
        const std::vector<uint8_t> stored = Ctr(plain.data(), plain.size());
        std::memcpy(Eeprom().mem, stored.data(), stored.size());
        std::memcpy(Eeprom().mem + 65030, internal, 6);
    }
    // Refusals of the chip's address (acknowledge polls the chip declined).
    size_t Refusals()
    {
        size_t n = 0;
        for (const SimAccess_t& m : MessagesTo(0x54))
            n += m.result == ENXIO ? 1 : 0;
        return n;
    }

    int chip = -1;
    int gpio = -1;

private:
    void Prepare()
    {
        OpenBuses();
        chip = Slot("/dev/i2c-0", 0x54);
        gpio = Slot("/sys/class/gpio", -1);
        ASSERT_GE(chip, 0);
        ASSERT_GE(gpio, 0);
    }
};
