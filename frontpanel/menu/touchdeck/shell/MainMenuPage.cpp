/*
 * Lays out the main menu and keeps its buttons in an array indexed by page number, so that
 * enabling, locking and clicking work on the same number. AddButton fills the array and the grid;
 * the other methods look a button up through Button and do nothing when the page has none. The
 * unit mode label stays hidden until hardware information calls for it.
 */
#include "MainMenuPage.h"

#include "ServerRecords.h"
#include "images/FpImages.h"
#include "style/ButtonStyle.h"
#include "widgets/ButtonStyled.h"
#include "widgets/LabelMenu.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace touchdeck {

cMainMenuPage::cMainMenuPage(QWidget* parent)
    : cPageBase(parent)
{
    if (parent != nullptr)
        setGeometry(parent->geometry());
    mpTitle = new cLabelMenu(this);
    mpTitle->setText(QStringLiteral("Menu"));
    mpUnitMode = new QLabel(this);
    mpUnitMode->setTextFormat(Qt::PlainText);
    QFont font = mpUnitMode->font();
    font.setPointSize(14);
    mpUnitMode->setFont(font);
    mpUnitMode->setText(QStringLiteral("Invalild"));
    mpUnitMode->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    mpUnitMode->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlackRedNoBorder")));
    // sltHwInfo sets a new text before it shows the label, so the starting text does not appear
    // that way.
    mpUnitMode->hide();

    auto* top = new QHBoxLayout();
    top->addWidget(mpTitle);
    top->addStretch();
    top->addWidget(mpUnitMode);
    mpGrid = new QGridLayout();
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(mpGrid);
    page->addStretch();
}

// An index outside 0 to 48, or one that already has a button, is ignored and uses up no cell.
void cMainMenuPage::AddButton(const QString& title, int index)
{
    if (index < 0 || index >= kButtons || mButtons[index] != nullptr)
        return;
    auto* button = new cButtonStyled(this);
    button->setText(title);
    button->setStyleSheet(cButtonStyle::Get(QStringLiteral("GreenWhiteGreen")));
    button->AdjustFontSize(20);
    mpGrid->addWidget(button, muRow, muColumn);
    // Calls for pages 1, 2 and 3 land in cells (0,0), (0,1) and (1,0).
    if (muColumn == 1) {
        muColumn = 0;
        ++muRow;
    } else {
        ++muColumn;
    }
    // The index is captured by value, so each button keeps its own page number after this call
    // returns.
    connect(button, &cButtonStyled::clicked, this, [this, index] { emit sigSwitchScreen(index); });
    mButtons[index] = button;
}

cButtonStyled* cMainMenuPage::Button(int index) const
{
    return index >= 0 && index < kButtons ? mButtons[index] : nullptr;
}

void cMainMenuPage::DisableButton(int index)
{
    if (cButtonStyled* button = Button(index))
        button->setEnabled(false);
}

void cMainMenuPage::EnableButton(int index)
{
    if (cButtonStyled* button = Button(index))
        button->setEnabled(true);
}

void cMainMenuPage::sltSetLockIcon(uint8_t Index, bool bSetIcon)
{
    if (cButtonStyled* button = Button(Index))
        button->setIcon(bSetIcon ? QIcon(FpImagePath("lock.png")) : QIcon());
}

void cMainMenuPage::sltHwInfo(const HardwareInfo_s* pHwInfo)
{
    if (pHwInfo == nullptr)
        return;
    switch (pHwInfo->BootId) {
    // Returns at once, because leaving the switch would show the label again.
    case 1:
        mpUnitMode->hide();
        return;
    case 2:
        mpUnitMode->setText(QStringLiteral("Unit Mode : Fail Safe"));
        break;
    case 3:
        mpUnitMode->setText(QStringLiteral("Unit Mode : Debug"));
        break;
    default:
        mpUnitMode->setText(QStringLiteral("Unit Mode : Invalid"));
        break;
    }
    mpUnitMode->show();
}

} // namespace touchdeck
