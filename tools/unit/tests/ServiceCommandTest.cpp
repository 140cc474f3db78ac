// The outside services' stand-in: its command lines (taken in range, else
// refused with the list of commands) and its documents as the unit's own
// readers take them: the GPI handler's volume as the hardware manager's
// volume parser reads it, the notification as the front panels' parser, the
// settings as the menu's readers, the installer's documents as the system
// update parser.

#include "AppCommand.h"
#include "JsonParseAppSettings.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseSysInfo.h"
#include "JsonParseSysNetwork.h"
#include "JsonParseSystemUpdate.h"
#include "MqNames.h"
#include "ServiceCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Kind = ServiceCommand_t::Kind;

// Each line goes through ParseServiceCommand, and the kind, value and text it leaves are held
// against the row. Blanks before, between and after the words do not count: "  gpi-volume  40 "
// gives 40, and the two blanks after "warning" are not part of "Fan slow".
TEST(ServiceCommandTest, CommandsInRangeAreTaken)
{
    struct Row
    {
        const char* line;
        Kind kind;
        // The percentage of a gpi-volume, or the level a notify word stands for: info 20, warning
        // 30, error 40, critical 50. For the other kinds the 0 is filler and is not compared.
        int value;
        // For gpi the name of the request its word maps to; for notify and install-message the
        // rest of the line, inner blanks kept.
        std::string text;
    };
    const Row rows[] = {
        {"gpi-volume 0", Kind::GpiVolume, 0, ""},
        {"gpi-volume 100", Kind::GpiVolume, 100, ""},
        {"  gpi-volume  40 ", Kind::GpiVolume, 40, ""},
        {"gpi mute", Kind::Gpi, 0, "GPIMuteReq"},
        {"gpi unmute", Kind::Gpi, 0, "GPIUnmuteReq"},
        {"gpi dim", Kind::Gpi, 0, "GPIDimReq"},
        {"gpi undim", Kind::Gpi, 0, "GPIUndimReq"},
        {"notify info Preset 2 recalled", Kind::Notify, 20, "Preset 2 recalled"},
        {"notify warning  Fan slow", Kind::Notify, 30, "Fan slow"},
        {"notify error x", Kind::Notify, 40, "x"},
        {"notify critical Power supply 2 failed", Kind::Notify, 50, "Power supply 2 failed"},
        {"install-message Copying package 1 of 2", Kind::InstallMessage, 0, "Copying package 1 of 2"},
        {"resend", Kind::Resend, 0, ""},
    };
    for (const Row& r : rows) {
        // Made anew for every row, so a result left by an earlier line cannot satisfy the checks.
        ServiceCommand_t command;
        std::string error;
        ASSERT_TRUE(ParseServiceCommand(r.line, &command, &error)) << r.line << ": " << error;
        EXPECT_EQ(command.kind, r.kind) << r.line;
        if (r.kind == Kind::GpiVolume || r.kind == Kind::Notify) {
            EXPECT_EQ(command.value, r.value) << r.line;
        }
        EXPECT_EQ(command.text, r.text) << r.line;
    }
}

TEST(ServiceCommandTest, AnythingElseIsRefusedWithTheCommandList)
{
    // What makes a line wrong: a missing argument or text, a number beyond 0..100, a digit
    // followed by a letter ("4x"), a word too many, an unknown word or level, capitals, and
    // nothing at all.
    for (const char* line : {"", "gpi-volume", "gpi-volume 101", "gpi-volume -1", "gpi-volume 4x", "gpi-volume 40 1",
                             "gpi", "gpi mute now", "gpi loud", "notify", "notify warning", "notify notice Hello",
                             "install-message", "resend now", "volume 40", "GPI MUTE"}) {
        ServiceCommand_t command;
        std::string error;
        EXPECT_FALSE(ParseServiceCommand(line, &command, &error)) << line;
        // One entry of the list stands for the whole: whatever was wrong with the line, the error
        // must still show it.
        EXPECT_NE(error.find("gpi-volume 0..100"), std::string::npos) << line << ": " << error;
    }
}

TEST(ServiceCommandTest, GpiVolumeIsTheVolumeDocumentOfTheTenBitRegister)
{
    // The register is 10 bits wide: 100 % is 1023, 40 % is 409.2 -> 409.
    for (const auto& [percent, value] : {std::pair{0, 0u}, std::pair{40, 409u}, std::pair{100, 1023u}}) {
        // Only the volume is set. The state's other fields keep their defaults, which must come
        // out as not muted.
        AppState_t state;
        state.volume = percent;
        cVolumeSettingsParser parser;
        ASSERT_TRUE(parser.ParseVolumeSettings(VolumeDocument(state).c_str())) << percent;
        EXPECT_EQ(parser.muValue, value) << percent;
        EXPECT_FALSE(parser.mbMute) << percent;
    }
}

// Every row makes the round trip from NotificationDocument through the panels' parser. The third
// row's quotes and backslash must come back as they went in, so the document has to escape them.
TEST(ServiceCommandTest, NotificationReachesTheFrontPanelsRecordWhole)
{
    struct Row
    {
        int level;
        std::string text;
        const char* title;
        std::string shortText; // the first 19 bytes, whole UTF-8 characters
    };
    // The short text is cut by bytes: "Preset 2 recalled" has 17 and stays whole, while "Fan slow
    // on the left side" has 25 and ends after the "f" of "left", its 19th byte.
    const Row rows[] = {
        {20, "Preset 2 recalled", "Information", "Preset 2 recalled"},
        {30, "Fan slow on the left side", "Warning", "Fan slow on the lef"},
        {40, R"(Input "SDI 1" \ lost)", "Error", R"(Input "SDI 1" \ los)"},
        // Each "Ü" is two bytes: 9 of them fill 18 bytes, the 10th would split.
        {50, "ÜÜÜÜÜÜÜÜÜÜÜÜ", "Critical", "ÜÜÜÜÜÜÜÜÜ"},
    };
    for (const Row& r : rows) {
        // Zeroed first, so that what is compared below was put there by this parse.
        Notification_s shown{};
        cJsonParseNotifMessages parser;
        // The parser returns 0 when it took the document. The document is a temporary string that
        // lives to the end of this statement, so its c_str() holds for the whole call.
        ASSERT_EQ(parser.ParseNotificationMessages(NotificationDocument(r.level, r.text).c_str(), &shown), 0)
            << r.text;
        EXPECT_EQ(shown.Level, r.level);
        EXPECT_STREQ(shown.Title, r.title);
        EXPECT_EQ(std::string(shown.Msg), r.text);
        EXPECT_EQ(std::string(shown.ShortMessage), r.shortText);
        // Page and time are the same for every row: neither the level nor the text changes them.
        EXPECT_TRUE(shown.OnMetersPage);
        EXPECT_EQ(shown.DisplayTimeSecs, 10);
    }
}

TEST(ServiceCommandTest, SettingsReachTheMenusRecords)
{
    IpStatusString_s network{};
    cJsonParseSysNetwork networkParser;
    // Only the interface, MAC, address and netmask are given here. The literal compared below also
    // pins kMainBoardAddress, so changing that constant fails this test.
    const NetworkInfo_t info{"eth0", "02:42:a9:fe:02:02", mqnames::kMainBoardAddress, "255.255.0.0"};
    ASSERT_EQ(networkParser.Parse(NetworkSettingsDocument(info).c_str(), &network), 0);
    EXPECT_STREQ(network.Iface, "eth0");
    EXPECT_STREQ(network.Mac, "02:42:a9:fe:02:02");
    EXPECT_STREQ(network.IpAddress, "169.254.2.2");
    EXPECT_STREQ(network.Netmask, "255.255.0.0");
    // Gateway and DNS have no source in NetworkInfo_t. They must still arrive as a written-out
    // zero address, not as the empty text a zeroed record would hold.
    EXPECT_STREQ(network.Gateway, "0.0.0.0");
    EXPECT_STREQ(network.Dns, "0.0.0.0");
    EXPECT_EQ(network.Dhcp, 0);
    EXPECT_EQ(network.OriginFromFp, 0);

    SystemInfo_s software{};
    cJsonParseSysInfo softwareParser;
    ASSERT_EQ(softwareParser.Parse(SoftwareSettingsDocument("1.0.0").c_str(), &software), 0);
    EXPECT_STREQ(software.SystemVersion, "1.0.0");
    // The return value alone is not enough: the parser keeps its own flag for a valid state, and
    // that must be set too.
    EXPECT_TRUE(softwareParser.mbValidState);
    EXPECT_EQ(software.CardCount, 0);
}

// Both documents are parsed into one record, as a reader that keeps its record would do, so the
// first must also clear what an earlier list left in it.
TEST(ServiceCommandTest, InstallerTellsTheVersionWithoutPackagesThenItsMessages)
{
    SystemUpdate_t update{};
    update.PackageCount = 3; // what an earlier list left
    cJsonParseSystemUpdate parser;
    ASSERT_EQ(parser.ParseSUPackage(InstalledVersionDocument("1.2.3").c_str(), &update), 0);
    EXPECT_STREQ(update.Version, "1.2.3");
    // The number is made of the first two parts only: "1.2.3" gives 1.2, and the 3 is found in the
    // text alone.
    EXPECT_FLOAT_EQ(update.VersionFloat, 1.2f);
    EXPECT_EQ(update.PackageCount, 0);
    EXPECT_STREQ(update.Message, ""); // no message: the menu shows the package list

    // The quotes inside the message must survive the document's escaping and the parser's reading.
    ASSERT_EQ(parser.ParseSUPackage(InstallMessageDocument("Copying \"core\"").c_str(), &update), 0);
    EXPECT_STREQ(update.Message, "Copying \"core\"");
}

} // namespace
