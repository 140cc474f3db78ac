// The Network Settings and Analog Config pages: typed values, DHCP and
// incoming settings -> what the page shows, the error box, and the exact
// "FpReqNetworkSettings" / "FpAnalogReference" documents over a real
// socket; an invalid entry sends nothing.

#include "menupages/NumericKeyboard.h"
#include "menupages/PageNetwork.h"
#include "menupages/PageOutputConfig.h"

#include "FakeWindowSystem.h"
#include "JpnIpSet.h"
#include "PagesTestSupport.h"
#include "menupages/PageIndex.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "ServerRecords.h"
#include "widgets/ButtonMain.h"
#include "widgets/ButtonStyled.h"
#include "widgets/TextSlider.h"

#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace touchdeck;
using pagestest::Doc;

// Types a value on a row through the keypad ("X" the "255" key).
void Type(cPageNetwork& page, int row, const std::string& keys)
{
    // The rows must be enabled first: click() on a disabled button does nothing, so callers switch
    // DHCP off or feed in static settings before typing.
    page.ValueButton(row)->click();
    cNumericKeyboard* pad = page.Keypad();
    // The keypad opens with the row's present value in it, so without Clear the new keys would not
    // start from an empty entry.
    pad->FunctionButton("Clear")->click();
    // One X is a single key press that adds three characters, so "X.X" is three presses and gives
    // "255.255". An empty string presses nothing and enters an empty value.
    for (char k : keys)
        pad->Key(k == 'X' ? QStringLiteral("255") : QString(QChar::fromLatin1(k)))->click();
    pad->EnterButton()->click();
}

// Builds a settings record as the page receives it. Each copy is cut to one byte less than its
// field, and the record starts zeroed, so every address stays terminated even when the argument is
// longer than the field.
IpStatusString_s Settings(bool dhcp, const char* ip, const char* mask, const char* gw, const char* dns)
{
    IpStatusString_s s{};
    s.Dhcp = dhcp ? 1 : 0;
    std::memcpy(s.IpAddress, ip, strnlen(ip, sizeof(s.IpAddress) - 1));
    std::memcpy(s.Netmask, mask, strnlen(mask, sizeof(s.Netmask) - 1));
    std::memcpy(s.Gateway, gw, strnlen(gw, sizeof(s.Gateway) - 1));
    std::memcpy(s.Dns, dns, strnlen(dns, sizeof(s.Dns) - 1));
    return s;
}

// Holds one network page with its publisher and two spies that separate the ways out: mMenu counts
// exits to the main menu, which a successful Save causes, and mBack records exits to a numbered
// page, which Cancel causes.
class NetworkPageTest : public pagestest::cPagesTest
{
public:
    void SetUp() override
    {
        cPagesTest::SetUp();
        fptest::cFakeWindowSystem::Install();
        mIpSet = std::make_unique<cJpnIpSet>();
        mPage = std::make_unique<cPageNetwork>();
        mPage->SetIpSetPublisher(mIpSet.get());
        mMenu = std::make_unique<QSignalSpy>(mPage.get(), &cPageBase::sigExitToMainMenu);
        mBack = std::make_unique<QSignalSpy>(mPage.get(), &cPageBase::sigExitToPage);
    }
    // The spies go before the page they watch, and the page before the publisher, because the page
    // was given only a raw pointer to it.
    void DropPages() override
    {
        mMenu.reset();
        mBack.reset();
        mPage.reset();
        mIpSet.reset();
    }
    std::unique_ptr<cJpnIpSet> mIpSet;
    std::unique_ptr<cPageNetwork> mPage;
    std::unique_ptr<QSignalSpy> mMenu;
    std::unique_ptr<QSignalSpy> mBack;
};

TEST_F(NetworkPageTest, StartsWithTheDefaultsUnderDhcp)
{
    EXPECT_TRUE(mPage->DhcpButton()->isChecked());
    // Indexed by row, so the order must match the page's row constants: address, mask, gateway,
    // DNS.
    const char* shown[] = {"172.27.2.10", "255.255.0.0", "172.27.0.1", "172.27.123.124"};
    for (int row = 0; row < cPageNetwork::ROW_COUNT; ++row) {
        EXPECT_EQ(mPage->ValueButton(row)->text(), QString::fromLatin1(shown[row])) << row;
        EXPECT_FALSE(mPage->ValueButton(row)->isEnabled()) << row;
        EXPECT_FALSE(mPage->NameButton(row)->isEnabled()) << row;
    }
    mPage->show();
    fptest::SaveScreenshot(mPage.get(), "menupages_network_dhcp");
}

// One Save attempt: the values to type and the expected outcome. A null error means the document
// in sent must arrive; otherwise sent is unused and error is the exact text in the box.
struct NetworkRow
{
    const char* name;
    bool dhcp; // "Use DHCP" left checked
    const char* address;
    const char* mask;
    const char* gateway;
    const char* dns;
    const char* error; // null: sent
    std::string sent;
};

const NetworkRow kNetworkRows[] = {
    {"StaticValid", false, "10.1.2.3", "255.255.255.0", "10.1.2.1", "8.8.8.8", nullptr,
     R"({"Dhcp":false,"IpAddress":"10.1.2.3","Netmask":"255.255.255.0","Gateway":"10.1.2.1","Dns":"8.8.8.8"})"},
    {"DnsIsNotChecked", false, "10.1.2.3", "255.255.255.0", "10.1.2.1", "8.8", nullptr,
     R"({"Dhcp":false,"IpAddress":"10.1.2.3","Netmask":"255.255.255.0","Gateway":"10.1.2.1","Dns":"8.8"})"},
    {"FifteenCharacterAddresses", false, "192.168.100.200", "255.255.255.0", "192.168.100.254", "192.168.100.255",
     nullptr,
     R"({"Dhcp":false,"IpAddress":"192.168.100.200","Netmask":"255.255.255.0","Gateway":"192.168.100.254","Dns":"192.168.100.255"})"},
    {"DhcpSendsOnlyTheFlag", true, "1.2", "0.255.0.0", "1", "", nullptr, R"({"Dhcp":true})"},
    {"GatewayOutsideTheNetwork", false, "10.1.2.3", "255.255.255.0", "10.1.3.1", "8.8.8.8", "Invalid Gateway.", ""},
    {"GatewayEqualToTheAddress", false, "10.1.2.3", "255.255.255.0", "10.1.2.3", "8.8.8.8", "Invalid Gateway.", ""},
    {"MaskWithAHole", false, "10.1.2.3", "255.0.255.0", "10.1.2.1", "8.8.8.8", "Invalid Netmask.", ""},
    {"AddressWithTwoDots", false, "10.1.2", "255.0.255.0", "10.1.3.1", "8.8.8.8", "Invalid Ip Address.", ""},
    {"AddressOutOfRange", false, "10.1.2.256", "255.255.255.0", "10.1.2.1", "8.8.8.8", "Invalid Ip Address.", ""},
    {"EmptyValues", false, "", "", "", "", "Invalid Ip Address.", ""},
};

TEST_F(NetworkPageTest, SaveChecksTheTypedValuesAndSendsOnlyValidOnes)
{
    for (const auto& r : kNetworkRows) {
        // All rows share one page, so each begins from the same static settings. This undoes what
        // the row before left behind, including a checked DHCP button, and enables the value
        // buttons for typing.
        const IpStatusString_s start = Settings(false, "10.9.9.9", "255.255.0.0", "10.9.0.1", "10.9.0.2");
        mPage->sltNewConfigReceived(&start);
        Type(*mPage, cPageNetwork::ROW_ADDRESS, r.address);
        Type(*mPage, cPageNetwork::ROW_MASK, r.mask);
        Type(*mPage, cPageNetwork::ROW_GATEWAY, r.gateway);
        Type(*mPage, cPageNetwork::ROW_DNS, r.dns);
        // DHCP is switched on only after typing, because checking it disables the rows and the
        // clicks in Type would then have no effect.
        if (r.dhcp)
            mPage->DhcpButton()->click();
        // Emptied just before Save so that the counts below belong to this row alone.
        mMenu->clear();
        mPage->SaveButton()->click();
        if (r.error == nullptr) {
            EXPECT_EQ(Next(), (Doc{"FpReqNetworkSettings", r.sent})) << r.name;
            EXPECT_EQ(mMenu->count(), 1) << r.name;
            EXPECT_FALSE(mPage->ErrorBox()->isVisibleTo(mPage.get())) << r.name;
        } else {
            ExpectNothingMore();
            EXPECT_TRUE(mPage->ErrorBox()->isVisibleTo(mPage.get())) << r.name;
            EXPECT_EQ(mPage->ErrorBox()->informativeText(), QString::fromLatin1(r.error)) << r.name;
            EXPECT_EQ(mMenu->count(), 0) << r.name;
            EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->text(), QString::fromLatin1(r.address))
                << r.name << ": the typed values stay";
            if (std::string(r.name) == "GatewayOutsideTheNetwork")
                fptest::SaveScreenshot(mPage->ErrorBox(), "menupages_network_error");
            // The box is dismissed here so that the next row starts with it hidden; a valid row
            // after this one asserts exactly that.
            mPage->ErrorBox()->button(QMessageBox::Ok)->click();
            EXPECT_FALSE(mPage->ErrorBox()->isVisibleTo(mPage.get())) << r.name;
        }
    }
    ExpectNothingMore();
}

// Saving under DHCP clears the addresses in the page's record but not the button texts, so after
// such a save the two differ on purpose and the buttons cannot be read as the record's content.
TEST_F(NetworkPageTest, SavedDhcpLeavesTheRecordWithEmptyAddresses)
{
    mPage->SaveButton()->click();
    EXPECT_EQ(Next(), (Doc{"FpReqNetworkSettings", R"({"Dhcp":true})"}));
    EXPECT_EQ(mPage->Record().Dhcp, 1);
    EXPECT_EQ(mPage->Record().IpAddress[0], '\0');
    EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->text(), QStringLiteral("172.27.2.10"))
        << "the widgets keep what was shown";
}

TEST_F(NetworkPageTest, DhcpToggleEnablesTheRows)
{
    mPage->DhcpButton()->click();
    EXPECT_FALSE(mPage->DhcpButton()->isChecked());
    for (int row = 0; row < cPageNetwork::ROW_COUNT; ++row)
        EXPECT_TRUE(mPage->ValueButton(row)->isEnabled()) << row;
    // The name button opens the same keypad as the value button of its row, with the row's name as
    // title and its current text as the starting value.
    mPage->NameButton(cPageNetwork::ROW_GATEWAY)->click();
    EXPECT_TRUE(mPage->Keypad()->isVisibleTo(mPage.get()));
    EXPECT_EQ(mPage->Keypad()->Title(), QStringLiteral("Gateway"));
    EXPECT_EQ(mPage->Keypad()->Value(), QStringLiteral("172.27.0.1"));
    mPage->show();
    fptest::SaveScreenshot(mPage.get(), "menupages_network_keypad");
    mPage->DhcpButton()->click();
    for (int row = 0; row < cPageNetwork::ROW_COUNT; ++row)
        EXPECT_FALSE(mPage->ValueButton(row)->isEnabled()) << row;
}

TEST_F(NetworkPageTest, NewSettingsCloseTheKeypadAndDiscardTheEdit)
{
    mPage->DhcpButton()->click();
    // This value is entered but never saved, so it exists only in the page when the new settings
    // arrive and replace it.
    Type(*mPage, cPageNetwork::ROW_DNS, "1.1.1.1");
    // Leaves the keypad open on the address row, so the incoming settings meet an edit in
    // progress.
    mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->click();
    ASSERT_TRUE(mPage->Keypad()->isVisibleTo(mPage.get()));
    const IpStatusString_s in = Settings(false, "192.168.1.20", "255.255.255.0", "192.168.1.1", "192.168.1.2");
    mPage->sltNewConfigReceived(&in);
    EXPECT_FALSE(mPage->Keypad()->isVisibleTo(mPage.get()));
    EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_DNS)->text(), QStringLiteral("192.168.1.2"));
    EXPECT_FALSE(mPage->DhcpButton()->isChecked());
    mPage->Keypad()->Key("9")->click(); // the keypad no longer edits a row
    mPage->Keypad()->EnterButton()->click();
    EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->text(), QStringLiteral("192.168.1.20"));
    // A null record is ignored and the values shown stay as they were.
    mPage->sltNewConfigReceived(nullptr);
    EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->text(), QStringLiteral("192.168.1.20"));
    mPage->show();
    fptest::SaveScreenshot(mPage.get(), "menupages_network_static");
}

TEST_F(NetworkPageTest, CancelDiscardsTypedValuesAndSendsNothing)
{
    const IpStatusString_s in = Settings(false, "192.168.1.20", "255.255.255.0", "192.168.1.1", "192.168.1.2");
    mPage->sltNewConfigReceived(&in);
    Type(*mPage, cPageNetwork::ROW_ADDRESS, "10.0.0.1");
    mPage->CancelButton()->click();
    EXPECT_EQ(mBack->count(), 1);
    EXPECT_EQ(mBack->at(0).at(0).toInt(), PAGE_SYSTEM_OPTIONS);
    EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->text(), QStringLiteral("192.168.1.20"));
    // The second way out, a forced exit, must restore the received address just as the Cancel
    // button does, so the same edit is made again first.
    Type(*mPage, cPageNetwork::ROW_ADDRESS, "10.0.0.1");
    mPage->sltForceCancelExit();
    EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->text(), QStringLiteral("192.168.1.20"));
    ExpectNothingMore();
}

TEST_F(NetworkPageTest, NoTypedValueOutgrowsItsField)
{
    mPage->DhcpButton()->click();
    // Four 255 keys and three dots make 15 characters, the longest dotted address; the final 9
    // would be the sixteenth and is dropped.
    Type(*mPage, cPageNetwork::ROW_ADDRESS, "X.X.X.X9");
    EXPECT_EQ(mPage->ValueButton(cPageNetwork::ROW_ADDRESS)->text(), QStringLiteral("255.255.255.255"));
}

// ---- Analog Config ---------------------------------------------------------------

class AnalogConfigTest : public pagestest::cPagesTest
{
public:
    void SetUp() override
    {
        cPagesTest::SetUp();
        fptest::cFakeWindowSystem::Install();
        mPage = std::make_unique<cPageOutputConfig>();
        mExits = std::make_unique<QSignalSpy>(mPage.get(), &cPageBase::sigExitToPage);
    }
    void DropPages() override
    {
        mExits.reset();
        mPage.reset();
    }
    void Receive(int analog, int digital)
    {
        AnalogReference_s r{analog, digital, 0};
        mPage->sltSetAnalogReference(&r);
    }
    // The arguments run analog first, while the picker texts put the digital level first: "-18
    // dBFS = +4 dBu" corresponds to Sent(4, -18).
    static Doc Sent(int analog, int digital)
    {
        return {"FpAnalogReference", R"({"ReferenceLevel":{"Analog":)" + std::to_string(analog) + R"(,"Digital":)" +
                                         std::to_string(digital) + R"(},"OriginFromFp":true})"};
    }
    std::unique_ptr<cPageOutputConfig> mPage;
    std::unique_ptr<QSignalSpy> mExits;
};

TEST_F(AnalogConfigTest, ThePickerOffersTheEightPairs)
{
    const char* texts[] = {"-16 dBFS = +4 dBu", "-18 dBFS = +4 dBu", "-18 dBFS =  0 dBu", "-20 dBFS = +4 dBu",
                           "-20 dBFS = +8 dBu", "-20 dBFS =  0 dBu", "-22 dBFS = +4 dBu", "  0 dBFS =+15 dBu"};
    // The text is checked before each step, so the eighth click happens after the last text and
    // must wrap round to the first.
    for (const char* text : texts) {
        EXPECT_EQ(mPage->Picker()->Text(), QString::fromLatin1(text));
        mPage->Picker()->sltRightBtnClicked();
    }
    EXPECT_EQ(mPage->Picker()->Text(), QString::fromLatin1(texts[0])) << "no ninth text: round to the first";
}

TEST_F(AnalogConfigTest, IncomingPairsPickerMovesAndSaves)
{
    // The action takes the fixture and not a page, because the loop creates a new page for each
    // row and the action must reach the current one. Indices 8 and 9 lie past the eight picker
    // texts, 0 to 7, so an accepted pair need not have a place in the picker.
    const struct
    {
        const char* name;
        std::function<void(AnalogConfigTest&)> act;
        Doc sent;
        int index;
    } rows[] = {
        {"BeforeAnyLevelsTheFirstPair", [](auto&) {}, Sent(4, -16), 0},
        {"IncomingPairSent", [](auto& t) { t.Receive(0, -20); }, Sent(0, -20), 5},
        {"PairWithoutTextAccepted", [](auto& t) { t.Receive(0, -8); }, Sent(0, -8), 8},
        {"UnknownPairRefusedTheOldOneStays",
         [](auto& t) {
             // The first pair is accepted and the second refused, so both the index and the
             // document sent must still be those of 8 and -20.
             t.Receive(8, -20);
             t.Receive(4, -24);
         },
         Sent(8, -20), 9},
        {"PlusFifteen",
         [](auto& t) {
             for (int i = 0; i < 7; ++i)
                 t.mPage->Picker()->sltRightBtnClicked();
         },
         Sent(15, 0), 7},
        {"PickerAfterIncoming",
         [](auto& t) {
             // The incoming pair sets the picker to index 1, and one step left from there gives
             // index 0, the -16 dBFS pair.
             t.Receive(4, -18);
             t.mPage->Picker()->sltLeftBtnClicked();
         },
         Sent(4, -16), 0},
    };
    for (const auto& r : rows) {
        // A new page starts again at the first pair, so no row inherits levels from the one
        // before. The spy has to be rebuilt after it, since the old one was connected to the page
        // just destroyed.
        mPage = std::make_unique<cPageOutputConfig>();
        mExits = std::make_unique<QSignalSpy>(mPage.get(), &cPageBase::sigExitToPage);
        r.act(*this);
        EXPECT_EQ(mPage->CurrentIndex(), r.index) << r.name;
        mPage->SaveButton()->click();
        EXPECT_EQ(Next(), r.sent) << r.name;
        ASSERT_EQ(mExits->count(), 1) << r.name;
        EXPECT_EQ(mExits->at(0).at(0).toInt(), PAGE_UNIT_SETTINGS) << r.name;
    }
    ExpectNothingMore();
}

TEST_F(AnalogConfigTest, CancelSendsNothingAndShowsTheCommittedPair)
{
    // The received pair is the committed one, at index 6. Two steps left show index 4 without
    // committing it, so Cancel returns to 6 and the later Save sends 4 and -22.
    Receive(4, -22);
    mPage->Picker()->sltLeftBtnClicked();
    mPage->Picker()->sltLeftBtnClicked();
    EXPECT_EQ(mPage->Picker()->Text(), QStringLiteral("-20 dBFS = +8 dBu"));
    mPage->CancelButton()->click();
    EXPECT_EQ(mPage->Picker()->Text(), QStringLiteral("-22 dBFS = +4 dBu"));
    EXPECT_EQ(mPage->CurrentIndex(), 6);
    EXPECT_EQ(mExits->count(), 1);
    ExpectNothingMore();
    mPage->SaveButton()->click();
    EXPECT_EQ(Next(), Sent(4, -22));
    mPage->sltSetAnalogReference(nullptr);
    mPage->show();
    fptest::SaveScreenshot(mPage.get(), "menupages_analog_config");
}

} // namespace
