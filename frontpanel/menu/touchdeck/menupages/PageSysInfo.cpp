/*
 * Fills six rows of name and value labels from two independent reports, one on the system and one
 * on the hardware. The constructor builds the labels, and the two slots may then write into them
 * in either order. The state row needs both reports, so each slot stores its half in a member and
 * calls ShowState, which joins the halves and picks the colour. The other rows are written
 * directly by the slot whose record holds the value.
 */
#include "PageSysInfo.h"

#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "FieldText.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextFit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace touchdeck {

namespace {

// Indexed by Row_e, so the order must match the enum; a row added there without a name here would
// leave a null pointer.
constexpr const char* kInfoRowNames[cPageSysInfo::ROW_COUNT] = {"System State/Mode", "System IP Address",
                                                            "Software Version", "Serial Number",
                                                            "MAC Address",       "Option Card"};

cLabelStyled* InfoLabel(QWidget* parent, const char* style, int x, int y, int width, const QString& text)
{
    auto* label = new cLabelStyled(parent);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    label->setAlignment(Qt::AlignCenter);
    // 15 points of the original panel would not fit the 146-pixel values
    // (a MAC address) at this panel's 96 dpi: 13 pixels do.
    label->AdjustFont(13, FONT_STYLE_UPRIGHT);
    label->setGeometry(x, y, width, 28);
    label->setText(text);
    return label;
}

// Taking the array by reference keeps the field's size in N, and a plain pointer does not compile
// here. The text is decoded as UTF-8.
template <size_t N>
QString InfoText(const char (&field)[N])
{
    return QString::fromStdString(FieldText(field));
}

} // namespace

cPageSysInfo::cPageSysInfo(QWidget* parent)
    : cPageBase(parent)
{
    const SettingsColumn_s parts = BuildSettingsColumn(this, QStringLiteral("System Details"));
    mpBack = HeaderButton(this, QStringLiteral("Back"));
    mpBack->setFixedSize(140, 30);
    parts.header->addWidget(mpBack);
    auto* tab = new QWidget(this);
    tab->setFixedSize(310, 190);
    // Rows are 32 pixels apart for labels 28 high: the sixth starts at 160 and ends at 188, inside
    // the tab's 190. A seventh would need a taller tab.
    for (int row = 0; row < ROW_COUNT; ++row) {
        InfoLabel(tab, "Maroon", 3, row * 32, 156, QString::fromLatin1(kInfoRowNames[row]));
        mpValues[row] = InfoLabel(tab, "Gray", 155, row * 32, 146, QStringLiteral("Unknown"));
    }
    parts.column->addWidget(tab);
    parts.column->addStretch();
    if (!connect(mpBack, &cButtonMain::clicked, this, &cPageSysInfo::sltCancelExit))
        FpZevError("Could not make sig/slot connect in SysInfo Page.");
}

QString cPageSysInfo::BootModeText(int32_t bootId)
{
    switch (bootId) {
    case 1:
        return QStringLiteral("Normal");
    case 2:
        return QStringLiteral("Fail Safe");
    case 3:
        return QStringLiteral("Debug");
    default:
        return QStringLiteral("Invalid");
    }
}

// Only an exact match counts: "604632" gives "AoIP", while an unknown or longer number reads "Not
// Installed".
QString cPageSysInfo::OptionCardName(const QString& partNumber)
{
    const struct { const char* part; const char* name; } cards[] = {
        {"604631", "Analog"},     {"604632", "AoIP"},          {"604748", "AoIP-Anlg"},
        {"604859", "SFP Option"}, {"604217", "Zorvik Option"},
    };
    for (const auto& card : cards)
        if (partNumber == QLatin1String(card.part))
            return QString::fromLatin1(card.name);
    return QStringLiteral("Not Installed");
}

// The boot mode outranks the validity: "InValid" with mode "Normal" shows GrayAlarm, but boot id 2
// shows "Fail Safe" in RedWhite whatever the validity.
void cPageSysInfo::ShowState()
{
    // The style follows both reports each time, so a mode that returned to
    // normal no longer keeps the alarm colour.
    QString style;
    if (!msValidity.isEmpty())
        style = cButtonStyle::Get(QString::fromLatin1(msValidity == QLatin1String("Valid") ? "Gray" : "GrayAlarm"));
    if (msBootMode != QLatin1String("Normal"))
        style = msAbnormalStyle;
    mpValues[ROW_STATE]->setStyleSheet(style);
    ShowFitted(mpValues[ROW_STATE], msValidity + QStringLiteral(" / ") + msBootMode);
}

void cPageSysInfo::sltSystemInfo(const SystemInfo_s* pInfo)
{
    if (pInfo == nullptr)
        return;
    msValidity = pInfo->ValidState != 0 ? QStringLiteral("Valid") : QStringLiteral("InValid");
    ShowState();
    ShowFitted(mpValues[ROW_IP], InfoText(pInfo->IpAddress));
    ShowFitted(mpValues[ROW_VERSION], InfoText(pInfo->SystemVersion));
}

void cPageSysInfo::sltHwInfo(const HardwareInfo_s* pHwInfo)
{
    if (pHwInfo == nullptr)
        return;
    emit sigProbeNote(QStringLiteral("cPageSysInfo::sltHwInfo"));
    ShowFitted(mpValues[ROW_SERIAL], InfoText(pHwInfo->SerialNumber));
    ShowFitted(mpValues[ROW_MAC], InfoText(pHwInfo->ManagementMac));
    msBootMode = BootModeText(pHwInfo->BootId);
    // Must be set before ShowState, which reads it for a boot mode other than "Normal".
    msAbnormalStyle = cButtonStyle::Get(QString::fromLatin1(pHwInfo->BootId != 1 ? "RedWhite" : "Gray"));
    ShowState();
    ShowFitted(mpValues[ROW_CARD], OptionCardName(InfoText(pHwInfo->Qpn)));
}

void cPageSysInfo::sltCancelExit()
{
    emit sigExitToPage(PAGE_SYSTEM_OPTIONS);
}

} // namespace touchdeck
