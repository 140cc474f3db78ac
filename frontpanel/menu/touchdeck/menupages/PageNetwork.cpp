/*
 * Shows the unit's network settings and lets the operator edit them on a keypad. mRecord holds the
 * last received or saved settings, while edits live only in the button texts and the DHCP button's
 * checked state. UpdateWidgets carries the record to the widgets and so discards edits;
 * ReadWidgets carries the widgets to the record and runs only on a save, after the checks.
 * mpEdited is the value button the keypad is working for, or null when there is none.
 */
#include "PageNetwork.h"

#include "FpConnect.h"

#include "NumericKeyboard.h"
#include "PageIndex.h"

#include "JpnIpSet.h"
#include "NetworkUtils.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "style/SystemColor.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"

#include <QGridLayout>
#include <QMessageBox>

#include <cstring>

namespace touchdeck {

namespace {

// In Row_e order, because BuildLayout creates the rows by walking this array.
constexpr const char* kNetworkRowNames[cPageNetwork::ROW_COUNT] = {"Address", "Mask", "Gateway", "DNS"};
constexpr const char* kErrorBoxSheet =
    "QMessageBox{width: 340px; background-color:#ffcc44; }[informativeText=true]{background-color:blue;}"
    "QLabel{font-size: 16px;} QPushButton{background-color:#DAA520; width:130px; height:40px;font-size: 18px; }";

// Fills a fixed-size record field; N is deduced from the array, so the length always matches the
// field.
template <size_t N>
void CopyText(char (&field)[N], const QString& text)
{
    // At most N - 1 bytes are taken, which leaves room for the terminating zero that the memset
    // supplies. Longer text is cut.
    const QByteArray bytes = text.toLatin1().left(N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// strnlen bounds the read to the field, so a record that arrives without a terminating zero does
// not run into the next field.
template <size_t N>
QString AddressText(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<int>(strnlen(field, N)));
}

cButtonStyled* PageButton(QWidget* parent, const char* text, const char* style)
{
    auto* button = new cButtonStyled(parent);
    button->setText(QString::fromLatin1(text));
    button->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    button->AdjustFontSize(16);
    return button;
}

} // namespace

// Starts from built-in settings with DHCP on, so the address rows are disabled until a record
// arrives or DHCP is switched off. The layout must be built before the connections, which use
// mNames and mValues, and UpdateWidgets comes last because it needs all the widgets.
cPageNetwork::cPageNetwork(QWidget* parent)
    : cPageBase(parent)
{
    mRecord.Dhcp = 1;
    CopyText(mRecord.IpAddress, QStringLiteral("172.27.2.10"));
    CopyText(mRecord.Netmask, QStringLiteral("255.255.0.0"));
    CopyText(mRecord.Gateway, QStringLiteral("172.27.0.1"));
    CopyText(mRecord.Dns, QStringLiteral("172.27.123.124"));
    BuildLayout();
    BuildErrorBox();
    mpKeypad = new cNumericKeyboard(this);
    bool ok = true;
    // Indexed by Row_e. The name and the value button of a row share one slot, so pressing either
    // opens the keypad for that row.
    void (cPageNetwork::*const rowSlots[ROW_COUNT])() = {&cPageNetwork::sltAddress, &cPageNetwork::sltMask,
                                                         &cPageNetwork::sltGateway, &cPageNetwork::sltDns};
    for (int row = 0; row < ROW_COUNT; ++row) {
        FpConnect(ok, mNames.at(row), &cButtonStyled::clicked, this, rowSlots[row]);
        FpConnect(ok, mValues.at(row), &cButtonStyled::clicked, this, rowSlots[row]);
    }
    FpConnect(ok, mpSave, &cButtonStyled::clicked, this, &cPageNetwork::sltSaveExit);
    FpConnect(ok, mpCancel, &cButtonStyled::clicked, this, &cPageNetwork::sltCancelExit);
    FpConnect(ok, mpDhcp, &cButtonStyled::clicked, this, &cPageNetwork::sltToggleDhcpMode);
    FpConnect(ok, mpKeypad, &cNumericKeyboard::sigNewValue, this, &cPageNetwork::sltReceiveValue);
    if (!ok)
        FpZevError("sig/slot connect failed in PageNetwork.");
    UpdateWidgets();
}

void cPageNetwork::BuildLayout()
{
    // The two header buttons fill the title's row: the title only peeked out
    // between them, cut, and stays hidden.
    auto* title = new cLabelMenu(this);
    title->setText(QStringLiteral("Network Settings"));
    title->hide();
    mpCancel = PageButton(this, "Cancel and Exit", "PinkRed");
    mpCancel->setGeometry(20, 10, 140, 30);
    mpSave = PageButton(this, "Save and Exit", "GreenWhiteGreen");
    mpSave->setGeometry(170, 10, 140, 30);
    auto* panel = new QWidget(this);
    panel->setGeometry(25, 50, 270, 180);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, cSysColor::GetColor(QStringLiteral("GrayDark")));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto* grid = new QGridLayout(panel);
    mpDhcp = PageButton(panel, "Use DHCP", "BlueWhite");
    // Checkable, because the button's checked state is where an unsaved DHCP choice is kept.
    mpDhcp->setCheckable(true);
    grid->addWidget(mpDhcp, 0, 0, 1, 4);
    // Grid row 0 belongs to the DHCP button, so each address row sits one lower: ROW_DNS (3) is in
    // grid row 4. Appending in this order is what makes a Row_e value a valid index into mNames
    // and mValues.
    for (int row = 0; row < ROW_COUNT; ++row) {
        mNames << PageButton(panel, kNetworkRowNames[row], "BlueWhite");
        mValues << PageButton(panel, "", "AquaLight");
        grid->addWidget(mNames.last(), row + 1, 0);
        grid->addWidget(mValues.last(), row + 1, 1, 1, 3);
    }
}

// The box is built once, hidden, and reused; sltSaveExit replaces the informative text before
// opening it.
void cPageNetwork::BuildErrorBox()
{
    mpErrorBox = new QMessageBox(this);
    mpErrorBox->setStyleSheet(QString::fromLatin1(kErrorBoxSheet));
    mpErrorBox->setFixedSize(320, 240);
    mpErrorBox->setWindowFlags(mpErrorBox->windowFlags() | Qt::FramelessWindowHint);
    mpErrorBox->setIcon(QMessageBox::Critical);
    mpErrorBox->setText(QStringLiteral("Error!!!"));
    mpErrorBox->setInformativeText(QStringLiteral("Error"));
    mpErrorBox->setStandardButtons(QMessageBox::Ok);
    mpErrorBox->setGeometry(10, 10, 320, 240);
    mpErrorBox->setWindowModality(Qt::WindowModal);
    mpErrorBox->hide();
}

// The page keeps the bare pointer and does not delete it, so the publisher must outlive its last
// save. With null, a save logs an error and sends nothing.
void cPageNetwork::SetIpSetPublisher(cJpnIpSet* pPublisher)
{
    mpIpSet = pPublisher;
}

void cPageNetwork::EnableRows(bool enabled)
{
    for (int row = 0; row < ROW_COUNT; ++row) {
        mNames.at(row)->setEnabled(enabled);
        mValues.at(row)->setEnabled(enabled);
    }
}

// Setting the checked state from code does not emit clicked, so sltToggleDhcpMode does not run and
// the rows must be enabled or disabled here.
void cPageNetwork::UpdateWidgets()
{
    mpDhcp->setChecked(mRecord.Dhcp != 0);
    EnableRows(mRecord.Dhcp == 0);
    mValues.at(ROW_ADDRESS)->setText(AddressText(mRecord.IpAddress));
    mValues.at(ROW_MASK)->setText(AddressText(mRecord.Netmask));
    mValues.at(ROW_GATEWAY)->setText(AddressText(mRecord.Gateway));
    mValues.at(ROW_DNS)->setText(AddressText(mRecord.Dns));
}

void cPageNetwork::ReadWidgets()
{
    // The record is reset first, so with DHCP on the address fields stay at their reset values and
    // no typed address goes out with the flag.
    mRecord = IpStatusString_s{};
    mRecord.Dhcp = mpDhcp->isChecked() ? 1 : 0;
    if (mRecord.Dhcp != 0)
        return;
    CopyText(mRecord.IpAddress, mValues.at(ROW_ADDRESS)->text());
    CopyText(mRecord.Netmask, mValues.at(ROW_MASK)->text());
    CopyText(mRecord.Gateway, mValues.at(ROW_GATEWAY)->text());
    CopyText(mRecord.Dns, mValues.at(ROW_DNS)->text());
}

// Forgetting mpEdited along with hiding the keypad makes sltReceiveValue drop a value that arrives
// afterwards.
void cPageNetwork::CloseKeypad()
{
    mpKeypad->hide();
    mpEdited = nullptr;
}

void cPageNetwork::OpenKeypad(int row)
{
    // The row's current text is the keypad's starting value, so the operator edits it rather than
    // starting over. No check function is passed; values are checked together on save. This record
    // is a local and is gone when the method returns.
    const KeyboardData_s keyboard{mNames.at(row)->text(), mValues.at(row)->text(), nullptr,
                                  cNumericKeyboard::kMaxLength};
    mpEdited = mValues.at(row);
    mpKeypad->SetData(&keyboard);
    mpKeypad->setVisible(true);
    // Brings the keypad above the panel and buttons that share this parent.
    mpKeypad->raise();
}

void cPageNetwork::sltAddress()
{
    OpenKeypad(ROW_ADDRESS);
}

void cPageNetwork::sltMask()
{
    OpenKeypad(ROW_MASK);
}

void cPageNetwork::sltGateway()
{
    OpenKeypad(ROW_GATEWAY);
}

void cPageNetwork::sltDns()
{
    OpenKeypad(ROW_DNS);
}

// Puts the value in the button only; mRecord does not change until the save. Clearing mpEdited
// makes each opening of the keypad good for one value.
void cPageNetwork::sltReceiveValue(QString value)
{
    if (mpEdited != nullptr)
        mpEdited->setText(value.left(cNumericKeyboard::kMaxLength));
    mpEdited = nullptr;
}

// A checkable button changes state before it emits clicked, so isChecked is already the new
// choice: DHCP on disables the rows.
void cPageNetwork::sltToggleDhcpMode()
{
    EnableRows(!mpDhcp->isChecked());
}

// The arrays are kept in locals because the validators receive pointers into them. Example: with a
// bad netmask and a good address, any gateway error is replaced by "Invalid Netmask." and that
// text is returned.
QString cPageNetwork::CheckTypedValues() const
{
    const QByteArray address = mValues.at(ROW_ADDRESS)->text().toLatin1();
    const QByteArray mask = mValues.at(ROW_MASK)->text().toLatin1();
    const QByteArray gateway = mValues.at(ROW_GATEWAY)->text().toLatin1();
    // Later failures overwrite earlier ones: the address is named first.
    QString error;
    if (!GatewayIsValid(address.constData(), mask.constData(), gateway.constData(), true))
        error = QStringLiteral("Invalid Gateway.");
    if (!NetmaskIsValid(mask.constData()))
        error = QStringLiteral("Invalid Netmask.");
    if (!IpAddrIsValid(address.constData()))
        error = QStringLiteral("Invalid Ip Address.");
    return error;
}

// On a bad value it returns before ReadWidgets, so mRecord is unchanged, the page stays and the
// typed text is there to correct. With DHCP on the addresses are not checked, since they are not
// sent.
void cPageNetwork::sltSaveExit()
{
    CloseKeypad();
    if (!mpDhcp->isChecked()) {
        const QString error = CheckTypedValues();
        if (!error.isEmpty()) {
            mpErrorBox->setInformativeText(error);
            // open() does not wait for the operator to dismiss the box; the slot returns at once.
            mpErrorBox->open();
            mpErrorBox->raise();
            return;
        }
    }
    ReadWidgets();
    if (mpIpSet != nullptr)
        mpIpSet->PublishNetworkSettings(&mRecord);
    else
        FpZevError("PageNetwork : no network request publisher; nothing sent.\n");
    emit sigExitToMainMenu();
}

// Redrawing from mRecord drops the edits, so the page shows the stored settings when it is next
// opened.
void cPageNetwork::sltCancelExit()
{
    UpdateWidgets();
    CloseKeypad();
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
}

// A new record replaces unsaved edits too. The keypad is closed because the text it was opened
// with may no longer be the current value.
void cPageNetwork::sltNewConfigReceived(const IpStatusString_s* pSettings)
{
    if (pSettings == nullptr)
        return;
    emit sigProbeNote(QStringLiteral("cPageNetwork::sltNewConfigReceived"));
    mRecord = *pSettings;
    UpdateWidgets();
    CloseKeypad();
}

// Same clean-up as sltCancelExit, but without a request for another page.
void cPageNetwork::sltForceCancelExit()
{
    UpdateWidgets();
    CloseKeypad();
}

} // namespace touchdeck
