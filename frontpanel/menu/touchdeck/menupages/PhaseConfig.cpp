/*
 * Translates between eight switches and the bits of one stored byte. ShowMask copies the byte to
 * the switches, and sltSaveExit copies the switches to the byte before publishing it. Moving a
 * switch alone leaves the byte untouched, so cancelling only has to redraw.
 */
#include "PhaseConfig.h"

#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "JsonPublishSysCommands.h"
#include "SwitchButton.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelStyled.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace touchdeck {

cPhaseConfig::cPhaseConfig(QWidget* parent)
    : cPageBase(parent)
{
    const SettingsColumn_s parts = BuildSettingsColumn(this, QStringLiteral("Phase\nConfig"));
    mpCancel = HeaderButton(this, QStringLiteral("Cancel && Exit"), "PinkRed", 14);
    mpSave = HeaderButton(this, QStringLiteral("Save && Exit"), nullptr, 15);
    for (cButtonMain* button : {mpCancel, mpSave}) {
        button->setFixedHeight(30);
        parts.header->addWidget(button);
    }
    mpGrid = parts.grid;
    for (int pair = 1; pair <= kPairs; ++pair)
        AddPairSwitch(pair);
    parts.column->addStretch();
    InitPublisher();
    connect(mpCancel, &cButtonMain::clicked, this, &cPhaseConfig::sltCancelExit);
    if (!connect(mpSave, &cButtonMain::clicked, this, &cPhaseConfig::sltSaveExit))
        FpZevError("Could not make sig/slot connect in Phase Config Page.");
}

cPhaseConfig::~cPhaseConfig() = default;

void cPhaseConfig::InitPublisher()
{
    // An existing publisher is kept, so calling this again changes nothing.
    if (!mpCommands)
        mpCommands = std::make_unique<cJsonPublishSysCommands>();
}

void cPhaseConfig::AddPairSwitch(int pair)
{
    // Two pairs share a row, each with a caption column and a switch column: pair 4 gets row 1,
    // caption column 2 and switch column 3.
    const int row = (pair - 1) / 2;
    const int column = ((pair - 1) % 2) * 2;
    mpGrid->addWidget(SkyCaption(this, QStringLiteral("%1 - %2").arg(QStringLiteral("Pair")).arg(pair), 42, 12),
                      row, column);
    auto* toggle = new SwitchButton(this, 1, QRect(0, 0, 80, 42));
    QFont font = toggle->font();
    font.setPixelSize(14);
    font.setBold(true);
    toggle->SetLabelFont(font);
    toggle->setFixedSize(80, 42);
    toggle->SetValue(false);
    mpGrid->addWidget(toggle, row, column + 1);
    // The order of appending makes the index pair - 1, on which the mask loops and PairSwitch
    // rely.
    mSwitches << toggle;
}

void cPhaseConfig::ShowMask()
{
    // A mask of 0x05 turns on pairs 1 and 3.
    for (int i = 0; i < kPairs; ++i)
        mSwitches.at(i)->SetValue(((muMask >> i) & 1U) != 0);
}

void cPhaseConfig::sltSetPhase(int iPhaseMask)
{
    // Only the low eight bits count; switch positions not yet saved are overwritten by the redraw.
    muMask = static_cast<uint8_t>(iPhaseMask & 0xFF);
    ShowMask();
}

void cPhaseConfig::sltSaveExit()
{
    for (int i = 0; i < kPairs; ++i) {
        // Each of the eight bits is set or cleared here, so nothing of the previous mask survives.
        if (mSwitches.at(i)->GetValue())
            muMask = static_cast<uint8_t>(muMask | (1U << i));
        else
            muMask = static_cast<uint8_t>(muMask & ~(1U << i));
    }
    mpCommands->PublishPhasePairs(muMask);
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

void cPhaseConfig::sltCancelExit()
{
    ShowMask();
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

} // namespace touchdeck
