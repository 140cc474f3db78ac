// The unit's identity in the EEPROM: the provisioned identity, the cipher of
// the protected area, the rules that keep a transient error or a missing key
// from overwriting an identity, and the round trip between two processes.
#include "PromFixture.h"

#include "testsupport/Process.h"

#include <sys/stat.h>

namespace {

// Differs from kOtherMac in the last byte only, so a comparison that stops early would take the
// two as equal.
const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t kOtherMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x56};
// The erased value, which IsValid must refuse even when both addresses hold it.
const uint8_t kBlankMac[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

class OvrelEepromConfigTest : public cPromFixture
{
protected:
    // EXPECT_NE records a null instance but does not end the test.
    OvrelEepromConfig* Config()
    {
        OvrelEepromConfig* c = OvrelEepromConfig::GetInstance();
        EXPECT_NE(c, nullptr);
        return c;
    }
    // A new instance, as a new process would make it.
    OvrelEepromConfig* Again()
    {
        // Without this, GetInstance would hand back the existing object and its mirror, and the
        // chip would not be read again.
        DeleteIdentity();
        return Config();
    }
    // Also fails when there is no key file to remove, so a test cannot pass because the key was
    // absent from the start.
    void RemoveKey() { ASSERT_EQ(unlink(KeyFile().c_str()), 0); }
    // Four records of 256 bytes: 0xCC00..0xCFFF.
    void BlankRecords() { std::memset(Eeprom().mem + 0xCC00, 0xFF, 1024); }
    std::string Serial(OvrelEepromConfig* c)
    {
        // Six digits and the terminator.
        char s[7];
        (void)c->GetSerialNumber(s); // an unavailable identity gives the empty text the tests compare
        return s;
    }
    std::string ManagedMac(OvrelEepromConfig* c)
    {
        // Six pairs of digits, five colons and the terminator make 18.
        char s[18];
        (void)c->GetManagementMacString(s); // empty while unavailable, as the tests compare
        return s;
    }
};

// Covers the identity a fresh fixture provides, the bounds of the record index, and that creating
// the instance writes nothing when the records are already there.
TEST_F(OvrelEepromConfigTest, HealthyBoardCarriesAValidIdentity)
{
    OvrelEepromConfig* c = Config();
    EXPECT_EQ(c->IsValid(), 1);
    EXPECT_EQ(Serial(c), "100001");
    EXPECT_EQ(ManagedMac(c), "02:00:00:10:00:01");
    char internal[18];
    EXPECT_EQ(c->GetInternalMacString(internal), 0);
    EXPECT_STREQ(internal, "02:00:00:10:00:01");
    EXPECT_EQ(c->GetFailedBootCount(), 0);
    EXPECT_EQ(c->GetTotalBootCount(), 0);
    EXPECT_EQ(c->GetBootStatus(), 0);
    const struct {
        const char *name, *qpn;
        // Follows from the part number: "604283" begins with "604", "Empty" does not.
        bool own;
    } records[] = {{"Motherboard", "604283", true}, {"LCD Adapter", "Empty", false},
                   {"Ovrel Option Card", "Empty", false}, {"Reserved   ", "Empty", false}};
    for (int i = 0; i < 4; ++i) {
        PromPcbInfo_t r;
        ASSERT_EQ(c->GetPcbInfo(i, &r), 0);
        EXPECT_STREQ(r.name, records[i].name);
        EXPECT_STREQ(r.qpn, records[i].qpn);
        EXPECT_EQ(OvrelEepromConfig::IsOwnPcbInfo(r), records[i].own) << i;
    }
    PromPcbInfo_t r;
    // Index 4 is the first past the records. Reading it fails, while GetDefaultPartNumber below
    // answers "Empty" for it instead.
    EXPECT_EQ(c->GetPcbInfo(4, &r), 1);
    EXPECT_STREQ(OvrelEepromConfig::GetDefaultPartNumber(0), "604283");
    EXPECT_STREQ(OvrelEepromConfig::GetDefaultPartNumber(3), "Empty");
    EXPECT_STREQ(OvrelEepromConfig::GetDefaultPartNumber(4), "Empty");
    // Any number beginning with "604" counts as own, not just the default one.
    std::snprintf(r.qpn, sizeof r.qpn, "604217");
    EXPECT_TRUE(OvrelEepromConfig::IsOwnPcbInfo(r));
    // Nothing was written at start-up.
    EXPECT_EQ(Eeprom().writeCycles, 0u);
}

// Checks the bytes stored on the chip rather than the mirror, so a fault that cancels out between
// writing and reading back would still show.
TEST_F(OvrelEepromConfigTest, ProtectedAreaIsAes256CtrUnderTheUnitsKey)
{
    struct stat st;
    ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
    // Masks the permission bits of group and others: mode 0600 gives 0, mode 0640 would give 040.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the key file is the owner's only";
    const std::vector<uint8_t> plain = Ctr(Eeprom().mem, 8192);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 6), "100001");
    const uint8_t mac[6] = {0x02, 0x00, 0x00, 0x10, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(plain.data() + 6, mac, 6), 0);
    // Serial and management MAC fill bytes 0-11, so byte 12 is the first one after them and still
    // has the erased value.
    EXPECT_EQ(plain[12], 0xFF);
    // What the unit writes is deciphered the same way.
    OvrelEepromConfig* c = Config();
    // MakeValid puts serial and MAC into the mirror only; the chip's protected area changes with
    // WriteProtectedArea.
    ASSERT_EQ(c->MakeValid("654321", kMac), 0);
    ASSERT_EQ(c->WriteProtectedArea(), 0);
    const std::vector<uint8_t> again = Ctr(Eeprom().mem, 8192);
    EXPECT_EQ(std::string(again.begin(), again.begin() + 6), "654321");
    EXPECT_EQ(std::memcmp(again.data() + 6, kMac, 6), 0);
}

// Two blank addresses are equal and still not valid. The other pairs show that a match is enough
// and that a difference in one byte, or a blank internal MAC, is not.
TEST_F(OvrelEepromConfigTest, ValidOnlyWhenBothMacAddressesMatchAndAreNotBlank)
{
    const struct {
        const uint8_t *managed, *internal;
        int valid;
    } cases[] = {{kBlankMac, kBlankMac, 0}, {kMac, kMac, 1}, {kMac, kOtherMac, 0}, {kMac, kBlankMac, 0}};
    for (const auto& c : cases) {
        // The chip is programmed before the new instance is made, because an instance reads the
        // areas at its creation and then answers from its mirror.
        Program("123456", c.managed, c.internal);
        EXPECT_EQ(Again()->IsValid(), c.valid) << int(c.managed[5]) << " " << int(c.internal[5]);
    }
}

TEST_F(OvrelEepromConfigTest, TransientReadErrorNeverOverwritesTheIdentity)
{
    // The first chunk of each area fails once while the identity is read.
    const struct {
        // 0x0000 starts the protected area, 0x2000 (8192) the clear area, so each case loses
        // exactly one of them.
        int64_t address;
        bool protectedOk, clearOk;
    } cases[] = {{0x0000, false, true}, {0x2000, true, false}};
    for (const auto& c : cases) {
        // The old instance has to go before the fault is set, so that the reads made at creation
        // meet it.
        DeleteIdentity();
        const std::vector<uint8_t> before(Eeprom().mem, Eeprom().mem + 65536);
        const uint32_t cycles = Eeprom().writeCycles;
        ChipFault(chip, c.address, SimFault_Read, 1);
        OvrelEepromConfig* config = Config();
        EXPECT_EQ(config->IsProtectedAreaAvailable(), c.protectedOk);
        EXPECT_EQ(config->IsClearAreaAvailable(), c.clearOk);
        // IsValid needs both areas, so losing either one is enough to make it false.
        EXPECT_EQ(config->IsValid(), 0);
        // The count lies in the clear area. An unread protected area does not stop this write; an
        // unread clear area does, since the rest of the page would come from the mirror.
        EXPECT_EQ(config->SetFailedBootCount(3), c.clearOk ? 0 : 1);
        if (!c.clearOk) {
            EXPECT_EQ(Eeprom().writeCycles, cycles) << "nothing written over an unread area";
            // Compares all 65536 bytes, including the last 256 that the layout leaves unused.
            EXPECT_EQ(std::vector<uint8_t>(Eeprom().mem, Eeprom().mem + 65536), before);
            // Read again once the bus is fine: the identity is there.
            EXPECT_EQ(config->ReadClearArea(), 0);
            // Reading the clear area alone is enough here: the protected area was already read at
            // creation.
            EXPECT_EQ(config->IsValid(), 1);
        }
    }
}

// After a failed first read the mirror holds 0xFF. Writing it would replace the stored serial and
// MAC with enciphered blanks, so the write must be refused before any page goes out.
TEST_F(OvrelEepromConfigTest, UnreadProtectedAreaIsNeverWrittenFromTheMirror)
{
    DeleteIdentity();
    ChipFault(chip, 0x0000, SimFault_Read, 1);
    OvrelEepromConfig* c = Config();
    ASSERT_FALSE(c->IsProtectedAreaAvailable());
    const std::vector<uint8_t> before(Eeprom().mem, Eeprom().mem + 8192);
    EXPECT_EQ(c->WriteProtectedArea(), 1);
    EXPECT_EQ(Eeprom().writeCycles, 0u);
    EXPECT_EQ(std::vector<uint8_t>(Eeprom().mem, Eeprom().mem + 8192), before);
    // A later successful read lifts the refusal, and the serial proves that the chip still held
    // its identity.
    EXPECT_EQ(c->ReadProtectedArea(), 0);
    EXPECT_EQ(Serial(c), "100001");
}

TEST_F(OvrelEepromConfigTest, UnreadClearAreaIsNeverWrittenFromTheMirror)
{
    // Stored low byte first: 0x34, 0x12 reads as 0x1234. The value differs from both 0 and the
    // mirror's initial 0xFF, so it shows whether a later flush carried the chip's own content.
    Eeprom().mem[65154] = 0x34; // total boots 0x1234
    Eeprom().mem[65155] = 0x12;
    DeleteIdentity();
    ChipFault(chip, 0x2000, SimFault_Read, 1);
    OvrelEepromConfig* c = Config();
    ASSERT_FALSE(c->IsClearAreaAvailable());
    const std::vector<uint8_t> before(Eeprom().mem, Eeprom().mem + 65536);
    // Succeeds on an unread area because it touches only the mirror; the refusal comes at the
    // flush, which leaves the change flag raised.
    ASSERT_EQ(c->SetMacInternal(kMac), 0);
    EXPECT_EQ(c->FlushClearArea(), 1);
    EXPECT_TRUE(c->IsClearChanged());
    EXPECT_EQ(c->MakeValid("654321", kMac), 1);
    // Tried again after MakeValid to show that the refused call did not make the area writable.
    EXPECT_EQ(c->FlushClearArea(), 1);
    EXPECT_EQ(Eeprom().writeCycles, 0u);
    EXPECT_EQ(std::vector<uint8_t>(Eeprom().mem, Eeprom().mem + 65536), before);
    // Once read, the area is written with what it held.
    ASSERT_EQ(c->ReadClearArea(), 0);
    // Set a second time because the successful read replaced the mirror, and with it the address
    // set earlier.
    ASSERT_EQ(c->SetMacInternal(kMac), 0);
    EXPECT_EQ(c->FlushClearArea(), 0);
    EXPECT_EQ(std::memcmp(Eeprom().mem + 65030, kMac, 6), 0);
    // The flush writes the whole clear area, so boot count and board name survive only if the
    // mirror was filled from the chip first.
    EXPECT_EQ(Eeprom().mem[65154], 0x34);
    EXPECT_EQ(Eeprom().mem[65155], 0x12);
    EXPECT_STREQ(reinterpret_cast<const char*>(Eeprom().mem + 0xCC00), "Motherboard");
}

TEST_F(OvrelEepromConfigTest, DefaultBoardRecordsOnlyOverABlankRecordArea)
{
    // Only the fully erased area may receive defaults. Zeros count as content, and so does a
    // single byte at 0xCFFF, the last of the fourth record, so the check has to cover all 1024
    // bytes.
    const struct {
        const char* what;
        std::function<void()> content;
        bool defaults;
    } cases[] = {
        {"blank", [&] { BlankRecords(); }, true},
        {"Motherboard", [] {}, false},
        {"another board", [&] { std::memcpy(Eeprom().mem + 0xCC00, "Analyser\0", 9); }, false},
        {"zeros", [&] { std::memset(Eeprom().mem + 0xCC00, 0, 1024); }, false},
        {"one byte", [&] { BlankRecords(); Eeprom().mem[0xCFFF] = 0x00; }, false},
    };
    for (const auto& c : cases) {
        DeleteIdentity();
        cPromFixture::UseWriteCycleUs(5000); // a fresh chip
        c.content();
        // Taken after the case has set its content and before the instance exists, so it is what
        // the start-up check finds.
        const std::vector<uint8_t> before(Eeprom().mem + 0xCC00, Eeprom().mem + 0xD000);
        std::string out;
        // The instance is created inside the capture because the record check, and its message,
        // run during creation.
        out = Console([&] { Config(); });
        if (c.defaults) {
            EXPECT_NE(out.find("Initializing PCB information to \"Empty.\""), std::string::npos) << c.what;
            for (int i = 0; i < 4; ++i) {
                PromPcbInfo_t expected;
                OvrelEepromConfig::DefaultPcbInfo(i, &expected);
                // Compares each record in full, including the unused bytes: record i starts at
                // 0xCC00 + 256 * i, so record 3 at 0xCF00.
                EXPECT_EQ(std::memcmp(Eeprom().mem + 0xCC00 + 256 * i, &expected, 256), 0) << c.what << " " << i;
            }
            // 0xCD00 is the second record; 108 in the next check is the offset of the part number
            // within a record.
            EXPECT_STREQ(reinterpret_cast<const char*>(Eeprom().mem + 0xCD00), "LCD Adapter");
            EXPECT_STREQ(reinterpret_cast<const char*>(Eeprom().mem + 0xCC00 + 108), "Empty");
        } else {
            EXPECT_EQ(std::vector<uint8_t>(Eeprom().mem + 0xCC00, Eeprom().mem + 0xD000), before) << c.what;
            EXPECT_EQ(Eeprom().writeCycles, 0u) << c.what;
        }
    }
}

// Each kind of unusable key must end the same way: identity unavailable, texts empty, and both
// MakeValid and WriteProtectedArea refused.
TEST_F(OvrelEepromConfigTest, WithoutAKeyTheIdentityIsUnavailableAndNothingIsWritten)
{
    const struct {
        const char* what;
        const char* content; // null: no key file
    } cases[] = {{"missing", nullptr},
                 {"not hexadecimal", "zz00000000000000000000000000000000000000000000000000000000000000\n"},
                 {"63 digits", "000000000000000000000000000000000000000000000000000000000000000\n"}};
    for (const auto& c : cases) {
        DeleteIdentity();
        cPromFixture::UseWriteCycleUs(5000);
        // Blank records would normally be given defaults at creation, so zero write cycles below
        // shows that the missing key alone holds that write back.
        BlankRecords();
        RemoveKey();
        // A null content leaves the file removed; the other cases put a malformed one in its
        // place.
        if (c.content != nullptr) {
            FILE* f = std::fopen(KeyFile().c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.content, f);
            std::fclose(f);
        }
        OvrelEepromConfig* config = Config();
        EXPECT_EQ(config->IsValid(), 0) << c.what;
        EXPECT_FALSE(config->IsProtectedAreaAvailable()) << c.what;
        EXPECT_EQ(Serial(config), "") << c.what;
        EXPECT_EQ(ManagedMac(config), "") << c.what;
        EXPECT_EQ(config->MakeValid("654321", kMac), 1) << c.what;
        EXPECT_EQ(config->WriteProtectedArea(), 1) << c.what;
        EXPECT_EQ(Eeprom().writeCycles, 0u) << c.what;
    }
}

// A change flag may clear only after a complete write, so that a later call still knows there is
// something to write.
TEST_F(OvrelEepromConfigTest, FailedWritesReportAndKeepTheirChangeFlags)
{
    OvrelEepromConfig* c = Config();
    ASSERT_EQ(c->SetMacInternal(kMac), 0);
    EXPECT_TRUE(c->IsClearChanged());
    // The chip driver carries on past a failed page, so the other pages are written; the result is
    // 1 all the same and the flag has to stay.
    ChipFault(chip, 0x2000, SimFault_Write, 1); // the first page of the clear area
    EXPECT_EQ(c->FlushClearArea(), 1);
    EXPECT_TRUE(c->IsClearChanged());
    // The retry writes the area again, this time with the first page, and only now does the flag
    // clear.
    EXPECT_EQ(c->FlushClearArea(), 0);
    EXPECT_FALSE(c->IsClearChanged());
    EXPECT_EQ(std::memcmp(Eeprom().mem + 65030, kMac, 6), 0);
    EXPECT_EQ(c->FlushClearArea(), 0); // nothing changed: nothing written
    // The protected area.
    ASSERT_EQ(c->MakeValid("222222", kMac), 0);
    ChipFault(chip, 0x0000, SimFault_Write, 1);
    EXPECT_EQ(c->WriteProtectedArea(), 1);
    EXPECT_TRUE(c->IsProtectedChanged());
    // The updated flag must not be raised by the failed attempt; it comes with the successful one
    // below.
    EXPECT_FALSE(c->IsUpdated());
    EXPECT_EQ(c->WriteProtectedArea(), 0);
    EXPECT_FALSE(c->IsProtectedChanged());
    EXPECT_TRUE(c->IsUpdated());
    EXPECT_EQ(c->SetMacInternal(nullptr), 1);
    // Refused inputs: five digits instead of six, a letter among the digits, then a null address.
    EXPECT_EQ(c->MakeValid("22222", kMac), 1);
    EXPECT_EQ(c->MakeValid("22222a", kMac), 1);
    EXPECT_EQ(c->MakeValid("222222", nullptr), 1);
}

// The read goes into a scratch buffer, so a failure after an earlier good read leaves serial and
// validity as they were instead of leaving enciphered bytes in the mirror.
TEST_F(OvrelEepromConfigTest, FailedReReadKeepsTheDecipheredMirror)
{
    OvrelEepromConfig* c = Config();
    ChipFault(chip, 0x0000, SimFault_Read, 1);
    EXPECT_EQ(c->ReadProtectedArea(), 1);
    EXPECT_EQ(Serial(c), "100001");
    EXPECT_EQ(c->IsValid(), 1);
}

TEST_F(OvrelEepromConfigTest, FailedBootCountWritesItsPageOnlyWhenItChanges)
{
    // Total boots 0x1234 share the page at 65152 with the failed count and would be lost if that
    // page were written without the mirror's bytes.
    Eeprom().mem[65154] = 0x34; // total boots 0x1234
    Eeprom().mem[65155] = 0x12;
    OvrelEepromConfig* c = Again();
    EXPECT_EQ(c->GetTotalBootCount(), 0x1234);
    // The count is already 0, so no write cycle is spent; 5 then costs exactly one, for a single
    // page.
    EXPECT_EQ(c->SetFailedBootCount(0), 0);
    EXPECT_EQ(Eeprom().writeCycles, 0u);
    EXPECT_EQ(c->SetFailedBootCount(5), 0);
    EXPECT_EQ(Eeprom().writeCycles, 1u);
    EXPECT_EQ(Eeprom().mem[65152], 5);
    EXPECT_EQ(Eeprom().mem[65154], 0x34);
    EXPECT_EQ(Eeprom().mem[65155], 0x12);
    // A new instance takes the count from the chip, not from the mirror that was just changed.
    EXPECT_EQ(Again()->GetFailedBootCount(), 5);
}

TEST_F(OvrelEepromConfigTest, DecipheredContentIsNeitherLoggedNorPrinted)
{
    // Differing addresses make IsValid report the mismatch, the point at which the management MAC
    // could slip into a message.
    Program("100001", kMac, kOtherMac); // MAC addresses that do not match
    const std::string managed = "00:11:22:33:44:55";
    Logger* logger = Logger::GetInstance();
    // The lowest threshold used here lets the detailed messages through as well, so the search
    // below covers more than the default output.
    logger->SetLogLevel(MsgLevel_Debug);
    logger->AttachConsole();
    OvrelEepromConfig::SetLogLevel(MsgLevel_Debug);
    cPromCipher::SetLogLevel(MsgLevel_Debug);
    std::string out = Console([&] {
        OvrelEepromConfig* c = Again();
        EXPECT_EQ(c->IsValid(), 0);
        c->PrintHwInfo();
        // Brings the messages of a failed read into the captured text too.
        ChipFault(chip, 0x0000, SimFault_Read, 1);
        EXPECT_NE(c->ReadProtectedArea(), 0) << "the read fault";
    });
    logger->DetachConsole();
    // Levels belong to the process, not to this test, so they are put back before the checks.
    logger->SetLogLevel(MsgLevel_Default);
    OvrelEepromConfig::SetLogLevel(MsgLevel_Warn);
    cPromCipher::SetLogLevel(MsgLevel_Warn);
    // These three matches prove that output was captured; without them the two absences below
    // would also hold for an empty text. The internal MAC may appear, as it is stored in the clear
    // area.
    EXPECT_NE(out.find("Mac Addresses do not match."), std::string::npos) << out;
    EXPECT_NE(out.find(" - Clear Mac is : 00:11:22:33:44:56"), std::string::npos) << out;
    EXPECT_NE(out.find(" Internal MAC     : 00:11:22:33:44:56"), std::string::npos) << out;
    EXPECT_EQ(out.find("100001"), std::string::npos) << out;
    EXPECT_EQ(out.find(managed), std::string::npos) << out;
}

// Each step runs in a process of its own, so the new identity can reach the last reader only
// through the shared image.
TEST_F(OvrelEepromConfigTest, IdentityWrittenByOneProcessIsReadByAnother)
{
    // Two programs of the board share its image under the run root.
    std::string profile = cSimProfile::DefaultText("main");
    const std::string wc = R"("wcGpio": 915)";
    // Adds a field right after the matched text. If the profile no longer contains that text, find
    // returns npos and replace throws, so the test fails rather than run with the old timing.
    profile.replace(profile.find(wc), wc.size(), wc + R"(, "writeCycleUs": 500)");
    cSimProfile parsed;
    std::string error;
    ASSERT_TRUE(parsed.Parse(profile, &error)) << error;
    std::unique_ptr<cBoardImage> image =
        cBoardImage::Create(cBoardImage::DefaultPath("main"), parsed, true, &error);
    ASSERT_NE(image, nullptr) << error;
    testsupport::cProcess::Options options;
    // Points the children at this fixture's run root, where the image was just created.
    options.env = {"UNIT_SIM=1", "UNIT_ROOT=" + mRunRoot.Path(), "UNIT_SIM_BOARD"};
    // The order matters: the first read shows the original identity, the write replaces it, and
    // the last read must show the new serial and both addresses with the board record unchanged.
    const struct {
        std::vector<std::string> args;
        const char* expect;
    } runs[] = {
        {{PROM_IDENTITY_TOOL, "read"},
         "valid=1 serial=100001 managed=02:00:00:10:00:01 internal=02:00:00:10:00:01 board0=Motherboard"},
        {{PROM_IDENTITY_TOOL, "write", "654321", "00:11:22:33:44:55"}, "written 0"},
        {{PROM_IDENTITY_TOOL, "read"},
         "valid=1 serial=654321 managed=00:11:22:33:44:55 internal=00:11:22:33:44:55 board0=Motherboard"},
    };
    for (const auto& r : runs) {
        testsupport::cProcess p;
        ASSERT_TRUE(p.Start(r.args, options)) << p.StartError();
        const auto status = p.WaitExit(testsupport::Millis(20000));
        // An empty status means the process did not end within 20 seconds.
        ASSERT_TRUE(status.has_value()) << p.Describe();
        EXPECT_TRUE(status->CleanExit()) << p.Describe();
        EXPECT_NE(p.Stdout().find(r.expect), std::string::npos) << p.Describe();
    }
    // The stored bytes seen from here: the new identity under the same key.
    const SimM24512State_t& stored =
        *static_cast<SimM24512State_t*>(image->State(image->FindSlot("/dev/i2c-0", 0x54)));
    const std::vector<uint8_t> plain = Ctr(stored.mem, 8192);
    // The serial has to be deciphered first; the internal MAC at 65030 lies in the clear area and
    // is compared as stored.
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 6), "654321");
    EXPECT_EQ(std::memcmp(stored.mem + 65030, kMac, 6), 0);
}

} // namespace

namespace {

// The flag reports that content was taken, not that it differs: reading the same area again and
// writing back an identical record both raise it.
TEST_F(OvrelEepromConfigTest, IdentityChangedFlagRaisedByNewContentClearedByItsReader)
{
    OvrelEepromConfig* c = Config();
    EXPECT_TRUE(c->IsIdentityChanged()) << "both areas read at creation";
    c->ClearIdentityChanged();
    EXPECT_FALSE(c->IsIdentityChanged());
    EXPECT_EQ(c->ReadClearArea(), 0);
    EXPECT_TRUE(c->IsIdentityChanged()) << "read again";
    c->ClearIdentityChanged();
    PromPcbInfo_t record;
    ASSERT_EQ(c->GetPcbInfo(2, &record), 0);
    // Index 5 lies outside 0-3. The refusal must leave the flag down, which is why the flag was
    // cleared beforehand.
    EXPECT_EQ(c->SetPcbInfo(5, record), 1);
    EXPECT_FALSE(c->IsIdentityChanged()) << "a refused record changes nothing";
    EXPECT_EQ(c->SetPcbInfo(2, record), 0);
    EXPECT_TRUE(c->IsIdentityChanged());
}

} // namespace
