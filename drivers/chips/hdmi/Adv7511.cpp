/*
 * Turns mode names, SDI timings and monitor data into register accesses on the transmitter. Mode,
 * audio and info-frame steps go through WriteReg, whose results are ORed, so one failed register
 * does not stop the ones after it. On the monitor side, ReadEdid or WaitForEdid fills mEdid,
 * ParseEdid builds the parser from it, and ParseCea861Extension adds to that parser, so they have
 * to run in this order. Mode set-up looks a mode up in mTables and writes its blocks in
 * ProgramMode. The parser and the VIC list serve only the log lines of ReportVic here and do not
 * influence which mode is programmed.
 */
#include "Adv7511.h"

#include "Cea861Extension.h"
#include "EdidReader.h"
#include "Plat.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint8_t kRegPolarity = 0x17;
constexpr uint8_t kRegEmbSync = 0x30;
constexpr uint8_t kRegDeGen = 0x35;
constexpr uint8_t kRegPixelRepeat = 0x3B;
constexpr uint8_t kRegVicSent = 0x3D;
constexpr uint8_t kRegPower = 0x41;
constexpr uint8_t kRegAviByte1 = 0x55;
constexpr uint8_t kRegSyncAdj = 0xD7;
constexpr uint8_t kRegFrontPorchMsb = 0xFA;
constexpr uint32_t kPowerSettleMs = 400;

// The mask limits the write to bit 1, so the power-down bit 0x40 in the same register keeps the
// state PowerUp gave it.
const I2cRegEntry kSyncAdjustEnable{kRegPower, 0x02, 0x02};

// Each entry is register, value, mask. Where the mask is not 0xFF, as in 0x9A with 0xFE, the bits
// outside it keep what the chip holds.
const I2cRegEntry kFixed[] = {{0xAF, 0x02, 0x02}, {0x98, 0x03, 0xFF}, {0x9A, 0xE0, 0xFE},
                              {0x9C, 0x30, 0xFF}, {0x9D, 0x01, 0x03}, {0xA2, 0xA4, 0xFF},
                              {0xA3, 0xA4, 0xFF}, {0xE0, 0xD0, 0xFF}, {0xF9, 0x00, 0xFF}};

// Bits 7-5 (and 4-2 for the sync adjustment) of 0xFA carry the front porch's
// bits 12-10 where the low-rate 720p timings need more than 10 bits.
uint8_t FrontPorchMsb(const std::string& mode)
{
    // The same number goes into both fields: 0x48 is 010 010 00, a 2 in each, which adds 2 << 10 =
    // 2048 to the front porch. 0x24 is 001 001 00, a 1 in each, which adds 1024.
    if (mode == "1280x720p24" || mode == "1280x720p23.976" || mode == "1280x720p25")
        return 0x48;
    if (mode == "1280x720p30" || mode == "1280x720p29.970")
        return 0x24;
    // The zero is written as well, which clears the high bits a low-rate 720p mode left behind.
    return 0x00;
}

} // namespace

cAdv7511::cAdv7511(int bus, const char* name) : mDevice(kMainMap, bus, name) {}

cAdv7511::~cAdv7511() = default;

int cAdv7511::WriteReg(uint8_t i2cAddress, const I2cRegEntry& e)
{
    // An empty mask succeeds without any bus traffic.
    if (e.mask == 0)
        return 0;
    // The device object is shared by both maps, so an EDID read may have left it at the other
    // address. Each access selects its own.
    mDevice.SetAddress(i2cAddress);
    uint8_t bits = uint8_t(e.value & e.mask);
    // A partial mask needs the current value first. Clearing 0x40 in a register that reads 0x50
    // writes 0x10; a failed read stops here, before anything is written.
    if (e.mask != 0xFF) {
        uint8_t current = 0;
        if (mDevice.ReadRegs(e.map, &current, 1) != 0)
            return 1;
        bits = uint8_t((current & ~e.mask) | bits);
    }
    const uint8_t message[2] = {e.map, bits};
    if (mDevice.Write(message, 2) != 0)
        return 1;
    plat::SleepMs(1);
    uint8_t back = 0;
    if (mDevice.ReadRegs(e.map, &back, 1) != 0)
        return 1;
    std::fprintf(stderr, "adv7511 read after write of reg 0x%02x: val 0x%02x\n", unsigned(e.map), unsigned(back));
    // Only bits under the mask count, so status or reserved bits that read back differently do not
    // fail the write.
    if ((back & e.mask) != (e.value & e.mask)) {
        std::fprintf(stderr, "Error Writing reg 0x%02x.. Data Read Val %2x:%2x::Written Value %2x:%2x \n",
                     unsigned(e.map), unsigned(back), unsigned(back & e.mask), unsigned(bits),
                     unsigned(e.value & e.mask));
        return 1;
    }
    return 0;
}

int cAdv7511::ReadRegs(uint8_t i2cAddress, uint8_t first, int count, uint8_t* buffer)
{
    uint8_t scratch[kEdidChunk];
    // The modulo keeps count within the scratch buffer: 16 stays 16, 17 becomes 0 and 20 becomes
    // 3. The bytes read are dropped; only the result reaches the caller.
    if (buffer == nullptr) {
        std::printf("CAN READ ONLY %d BYTES\n", kEdidChunk);
        count %= kEdidChunk + 1;
        buffer = scratch;
    }
    // Zero bytes is a success without bus access, a negative count a failure.
    if (count <= 0)
        return count == 0 ? 0 : 1;
    mDevice.SetAddress(i2cAddress);
    return mDevice.ReadRegs(first, buffer, count) != 0 ? 1 : 0;
}

int cAdv7511::AcknowledgeInterrupts(uint8_t flags)
{
    mDevice.SetAddress(kMainMap);
    // WriteReg does not fit here: a flag cleared by writing 1 reads back as 0 and would fail its
    // comparison.
    const uint8_t message[2] = {kRegInterrupt, flags};
    return mDevice.Write(message, 2) != 0 ? 1 : 0;
}

bool cAdv7511::IsMonitorPresent(bool wait)
{
    uint8_t status = 0;
    if (ReadRegs(kMainMap, kRegStatus, 1, &status) != 0 || (status & kHpd) == 0)
        return false;
    // Without wait, hot-plug detect alone decides. Monitor sense only ends the wait early.
    if ((status & kSense) != 0 || !wait)
        return true;
    const auto sensed = [this, &status] {
        return ReadRegs(kMainMap, kRegStatus, 1, &status) == 0 && (status & kSense) != 0;
    };
    // The outcome of the wait selects just the log line, since HPD was already seen high.
    if (plat::WaitUnlessStopped(kSensePolls * kSensePollMs, kSensePollMs, sensed) == plat::WaitEnd::Ready)
        std::printf("monitor sense is High\n");
    return true;
}

void cAdv7511::ReleaseParser()
{
    // The VIC list is filled only while a parser is held, so without one there is nothing to
    // clear.
    if (!mpParser)
        return;
    std::fprintf(stderr, "No need of edidparser any more....so releasing....\n");
    mpParser.reset();
    mMonitorVics.clear();
}

int cAdv7511::FetchEdid()
{
    std::printf("EDID Received..Is it Valid\n");
    // Cleared before the first read, because a read that fails halfway leaves mEdid with new and
    // old bytes mixed. ParseEdid refuses to run until a complete fetch sets it again.
    mbEdidReceived = false;
    // Sixteen reads of 16 bytes cover the base block and the first extension. The last starts at
    // 240, so the register number fits a byte.
    for (int at = 0; at < kEdidSize; at += kEdidChunk)
        if (ReadRegs(kEdidMap, uint8_t(at), kEdidChunk, mEdid.data() + at) != 0)
            return 1;
    if (!cEdidReader::HasHeader(mEdid.data(), mEdid.size()))
        return 1;
    std::printf("EDID Header is Valid\n");
    mbEdidReceived = true;
    return 0;
}

int cAdv7511::ReadEdid()
{
    ReleaseParser();
    if (mbForce)
        return 1;
    uint8_t flags = 0;
    // The flag is only tested here, not acknowledged, unlike in WaitForEdid.
    if (ReadRegs(kMainMap, kRegInterrupt, 1, &flags) != 0 || (flags & kIntEdidReady) == 0)
        return 1;
    return FetchEdid();
}

int cAdv7511::WaitForEdid(int tries)
{
    ReleaseParser();
    if (mbForce)
        return 1;
    // The pause comes before every try but the first, so three tries sleep 2 s in total. An unset
    // flag, a failed read and a bad header each use up one try; with tries at 0 or below the
    // result is 1.
    for (int i = 0; i < tries; ++i) {
        if (i > 0)
            plat::SleepMs(1000);
        uint8_t flags = 0;
        if (ReadRegs(kMainMap, kRegInterrupt, 1, &flags) != 0 || (flags & kIntEdidReady) == 0)
            continue;
        // The flag clears on writing 1: a later EDID raises it afresh.
        (void)AcknowledgeInterrupts(kIntEdidReady);
        if (FetchEdid() == 0)
            return 0;
    }
    return 1;
}

int cAdv7511::ParseEdid()
{
    ReleaseParser();
    if (!mbEdidReceived)
        return 1;
    mpParser = cEdidReader::NewParser(mEdid.data(), mEdid.size());
    // The parser stays held even if this fails, and the VICs it gathered up to then are still
    // copied.
    const int rc = cEdidReader::Parse(*mpParser, mEdid.data(), mEdid.size());
    mMonitorVics = mpParser->GetVics();
    return rc;
}

int cAdv7511::ParseCea861Extension(int blockIndex)
{
    // Index 0 is the base block, which ParseEdid handles.
    if (!mpParser || blockIndex < 1)
        return 1;
    // Block 1 ends at byte 256 and fits; block 2 would end at 384. The empty block passed then is
    // never examined, as Parse refuses indexes from 2 on first.
    if (size_t(blockIndex + 1) * EdidGeneric::kBlockSize > mEdid.size())
        return cCea861Extension::Parse(EdidBlock_t{}, blockIndex, *mpParser);
    EdidBlock_t block;
    std::copy_n(mEdid.begin() + blockIndex * int(EdidGeneric::kBlockSize), block.size(), block.begin());
    const int rc = cCea861Extension::Parse(block, blockIndex, *mpParser);
    mMonitorVics = mpParser->GetVics();
    return rc;
}

int cAdv7511::PowerUp()
{
    // The chip powers up with its power-down bit set; nothing else clears it.
    int rc = WriteReg(kMainMap, {kRegPower, 0x00, 0x40});
    rc |= WriteReg(kMainMap, {0x44, 0x18, 0x18});
    // Bit 5 of 0x4A is set here and cleared after the settling time, so it brackets the write of
    // 0x76. Bit 7 stays set.
    rc |= WriteReg(kMainMap, {0x4A, 0xA0, 0xA0});
    rc |= WriteReg(kMainMap, {0x76, 0x1F, 0xFF});
    plat::SleepMs(kPowerSettleMs);
    rc |= WriteReg(kMainMap, {0x4A, 0x00, 0x20});
    return rc;
}

int cAdv7511::InitFixedRegisters()
{
    int rc = 0;
    for (const I2cRegEntry& e : kFixed)
        rc |= WriteReg(kMainMap, e);
    return rc;
}

int cAdv7511::SetAviInfo(int aspect)
{
    int rc = WriteReg(kMainMap, {0x44, 0x10, 0x10});
    rc |= WriteReg(kMainMap, {0x4A, 0xC0, 0xC0});
    // RGB wins over 4:4:4, and 0x30 (4:2:2) is the default; mbYCbCr422 is not consulted. Bits 6-5
    // carry the format: 0, 2 or 1.
    const uint8_t format = mbRgb ? 0x10 : mbYCbCr444 ? 0x50 : 0x30;
    rc |= WriteReg(kMainMap, {kRegAviByte1, format, 0xFF});
    // Bits 5-4 hold the picture aspect: 2 in 0xA8 for 16:9, 1 in 0x58 for 4:3.
    rc |= WriteReg(kMainMap, {0x56, uint8_t(aspect == 1 ? 0xA8 : 0x58), 0xFF});
    rc |= WriteReg(kMainMap, {0x57, 0x00, 0x0C});
    uint8_t avi3 = 0, vic = 0;
    rc |= ReadRegs(kMainMap, 0x58, 1, &avi3);
    rc |= ReadRegs(kMainMap, kRegVicSent, 1, &vic);
    std::printf("AUTOVIC %2x\n", unsigned(vic & 0x3F));
    plat::SleepMs(kPowerSettleMs);
    // Bit 6, set at the start, is released only after the info-frame bytes are written and the
    // settling time has passed.
    rc |= WriteReg(kMainMap, {0x4A, 0x00, 0x40});
    return rc;
}

int cAdv7511::SetInterlaced(bool interlaced, unsigned rateHz)
{
    int rc = WriteReg(kMainMap, kSyncAdjustEnable);
    // Progressive video leaves the adjustment registers as they are. ProgramMode also writes from
    // 0xD7 on and bits 6-5 of 0x17, so whichever of the two runs later decides their contents.
    if (!interlaced)
        return rc;
    uint8_t frontPorch = 0x20;
    if (rateHz == 30) {
        std::printf("IT IS INTERLACED and 30HZ\n");
        frontPorch = 0x16;
    } else if (rateHz == 25) {
        std::printf("IT IS INTERLACED and 25HZ\n");
        frontPorch = 0x84;
    }
    rc |= WriteReg(kMainMap, {0xD7, frontPorch, 0xFF});
    rc |= WriteReg(kMainMap, {0xD8, 0x02, 0xFF});
    rc |= WriteReg(kMainMap, {0xD9, 0xC0, 0xFF});
    rc |= WriteReg(kMainMap, {0xDA, 0x08, 0xFF});
    rc |= WriteReg(kMainMap, {0xDB, 0x05, 0xFF});
    rc |= WriteReg(kMainMap, {kRegPolarity, 0x00, 0x60});
    return rc;
}

int cAdv7511::SetPixelRepeatFromSdi(const SdiVideoTiming_t& timing)
{
    const std::string mode =
        cVideoModeTables::ModeName(timing.width, timing.height, timing.progressive, timing.rateMilliHz);
    std::printf("....Video Timing from SDI signal ....\"%s\"\n", mode.c_str());
    const VideoTimingRecord_t* t = mTables.Timing(mode);
    if (t == nullptr) {
        std::printf("Mode Not \" %u:%u \" found\n", timing.width, timing.height);
        return 1;
    }
    // Written for every mode, so a mode without repetition undoes the
    // repetition of the one before.
    const uint32_t c = t->repetition & 0x03;
    // The two-bit repetition goes into bits 4-3 and again into bits 2-1, with bit 6 always set: 0
    // gives 0x40, 1 gives 0x4A, 2 gives 0x54.
    const int rc = WriteReg(kMainMap, {kRegPixelRepeat, uint8_t(((c << 3 | c << 1) & 0x1E) | 0x40), 0x7E});
    if (c != 0)
        std::printf(" !!! Pixel Repeat Val %u !!!\n", c);
    return rc;
}

void cAdv7511::ReportVic(const VideoTimingRecord_t& t) const
{
    if (!mpParser)
        return;
    for (uint8_t vic : mMonitorVics)
        if (vic == t.vic) {
            std::printf("Found VIC in SVDs %d\n", int(t.vic));
            return;
        }
    for (const EdidDetailedTiming_t& d : mpParser->GetDetailedTimings()) {
        // An interlaced descriptor counts the lines of one field, so 540 is doubled to match a
        // 1080-line record.
        const int height = d.vActive * ((d.flags & 0x80) != 0 ? 2 : 1);
        // Descriptor clocks are in units of 10 kHz, hence the tolerance below 10 kHz either way:
        // 14835 becomes 148350 and matches a record of 148352, while 14850 does not.
        const long clockKhz = long(d.pixelClock) * 10;
        if (d.hActive == t.width && height == t.height && clockKhz - long(t.pixelClockKhz) < 10 &&
            long(t.pixelClockKhz) - clockKhz < 10) {
            std::printf("Found VIC in DTDs %u %u %u\n", unsigned(t.width), unsigned(t.height),
                        unsigned(t.pixelClockKhz));
            return;
        }
    }
}

int cAdv7511::WriteBlock(uint8_t firstReg, const uint8_t* bytes, int count, bool retry)
{
    int rc = 0;
    for (int i = 0; i < count; ++i) {
        const I2cRegEntry e{uint8_t(firstReg + i), bytes[i], 0xFF};
        int one = WriteReg(kMainMap, e);
        // One repeat per byte; only the second result then counts. A byte that still fails does
        // not keep the rest from being written.
        if (one != 0 && retry) {
            plat::SleepMs(1);
            one = WriteReg(kMainMap, e);
        }
        rc |= one;
    }
    return rc;
}

int cAdv7511::ProgramMode(const std::string& mode, bool nameVariant, const std::string& notFound)
{
    const VideoTimingRecord_t* t = mTables.Timing(mode);
    const EmbSyncBlock_t* emb = mTables.EmbSync(mode);
    // Both lookups come before the first write, so an unknown mode changes no register in this
    // method.
    if (t == nullptr || emb == nullptr) {
        std::printf("%s", notFound.c_str());
        return 1;
    }
    ReportVic(*t);
    std::printf("Programming DEgen HV adjust.....%s\n", mode.c_str());
    // The low two bits of the block's first byte move to bits 6-5: 0x01 becomes 0x20, 0x03 becomes
    // 0x60. The other five bytes fill 0x30 to 0x34.
    const uint8_t polarity = uint8_t(((*emb)[0] & 0x03) << 5);
    int rc = WriteReg(kMainMap, {kRegPolarity, polarity, 0x60});
    std::printf("Programming Emb sync decoder.....Reg%2x:val%2x\n", unsigned(kRegPolarity), unsigned(polarity));
    rc |= WriteBlock(kRegEmbSync, emb->data() + 1, 5, true);
    rc |= WriteReg(kMainMap, {kRegFrontPorchMsb, FrontPorchMsb(mode), 0xFC});
    rc |= WriteReg(kMainMap, {0xD0, 0x02, 0x02});
    std::printf("Programming DEgen .....\n");
    const DeGenBlock_t* de = mTables.DeGen(mode);
    if (de == nullptr) {
        std::printf("%s", notFound.c_str());
        return 1;
    }
    rc |= WriteBlock(kRegDeGen, de->data(), int(de->size()), true);
    // Bit 0 is set only after the DE generator's registers hold the new mode's values.
    rc |= WriteReg(kMainMap, {kRegPolarity, 0x01, 0x01});
    std::printf("DEGEN programmed....\n");
    const SyncAdjBlock_t* adj = mTables.SyncAdj(mode);
    if (adj == nullptr) {
        std::printf("%s", notFound.c_str());
        return 1;
    }
    rc |= WriteBlock(kRegSyncAdj, adj->data(), int(adj->size()), !nameVariant);
    // The SDI overload sets this bit before calling, so only the name variant does it here.
    if (nameVariant)
        rc |= WriteReg(kMainMap, kSyncAdjustEnable);
    return rc;
}

int cAdv7511::SetVideoMode(const std::string& name)
{
    // A name without an alias is used unchanged, which is how full mode names get through.
    const std::string* alias = mTables.Alias(name);
    char line[96];
    std::snprintf(line, sizeof line, "Mode Not \" %s \" found\n", name.c_str());
    return ProgramMode(alias != nullptr ? *alias : name, true, line);
}

int cAdv7511::SetVideoMode(const SdiVideoTiming_t& timing)
{
    const std::string mode =
        cVideoModeTables::ModeName(timing.width, timing.height, timing.progressive, timing.rateMilliHz);
    int rc = WriteReg(kMainMap, kSyncAdjustEnable);
    char line[64];
    std::snprintf(line, sizeof line, "Mode Not \" %u:%u \" found\n", timing.width, timing.height);
    rc |= ProgramMode(mode, false, line);
    return rc;
}

int cAdv7511::SetupAudio(const std::string& mode, bool alias)
{
    int rc = WriteReg(kMainMap, {0x0B, 0x00, 0x20});
    rc |= WriteReg(kMainMap, {0x14, 0x1B, 0x1F});
    rc |= WriteReg(kMainMap, {0x0C, 0x3E, 0x3F});
    rc |= WriteReg(kMainMap, {0x73, 0x07, 0x07});
    rc |= WriteReg(kMainMap, {0x0A, 0x00, 0x03});
    // Unlike in SetVideoMode, a short name without an alias fails here. The registers above are
    // written by then, but N keeps its old value.
    const std::string* name = alias ? mTables.Alias(mode) : &mode;
    const VideoTimingRecord_t* t = name != nullptr ? mTables.Timing(*name) : nullptr;
    if (t == nullptr) {
        std::printf("audio setupfailed to find videmode");
        return 1;
    }
    ReportVic(*t);
    const uint32_t n = t->acrN;
    std::printf("For vid timing \"%s\" ACR param N is %u:0x%08x ", name->c_str(), n, n);
    // N has 20 bits over three registers, and the mask spares the upper nibble of the first. An N
    // of 6144 (0x01800) is written as 0x00, 0x18, 0x00.
    rc |= WriteReg(kMainMap, {0x01, uint8_t((n >> 16) & 0x0F), 0x0F});
    std::printf("MSB of N %08x ", (n >> 16) & 0x0F);
    rc |= WriteReg(kMainMap, {0x02, uint8_t((n >> 8) & 0xFF), 0xFF});
    std::printf("2nd MSB of N %08x ", (n >> 8) & 0xFF);
    rc |= WriteReg(kMainMap, {0x03, uint8_t(n & 0xFF), 0xFF});
    std::printf("LSB of N %08x \n", n & 0xFF);
    rc |= WriteReg(kMainMap, {0x12, 0x28, 0x3C});
    return rc;
}
