/*
 * Builds the parts that sub-menus share and finds their target buttons by page number. A derived
 * constructor fetches the grid, creates buttons with AddTarget and places them in the grid itself.
 * The lock slots later reach those buttons through the same group.
 */
#include "SubMenuPage.h"

#include "FpConsole.h"
#include "images/FpImages.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

namespace touchdeck {

cSubMenuPage::cSubMenuPage(QWidget* parent, const QString& title, int ignoredDisableId)
    : cPageBase(parent)
    , miIgnoredDisableId(ignoredDisableId)
{
    mpTitle = new cLabelMenu(this);
    mpTitle->setText(title);
    mpMenuButton = new cButtonMain(this);
    mpGroup = new QButtonGroup(this);
    mpGroup->setExclusive(true);
    connect(mpMenuButton, &cButtonMain::clicked, this, &cPageBase::sigExitToMainMenu);
}

cButtonMain* cSubMenuPage::AddTarget(const QString& text, int pageId)
{
    auto* button = new cButtonMain(this);
    button->setText(text);
    // The id must not be -1, for which QButtonGroup assigns an id of its own and Target would miss
    // the button.
    mpGroup->addButton(button, pageId);
    return button;
}

QAbstractButton* cSubMenuPage::Target(int pageId) const
{
    return mpGroup->button(pageId);
}

QGridLayout* cSubMenuPage::GridLayout()
{
    mpMenuButton->setFixedSize(140, 30);
    auto* top = new QHBoxLayout();
    top->addWidget(mpTitle);
    top->addWidget(mpMenuButton);
    auto* grid = new QGridLayout();
    // Installs the layout on this widget, which can hold only one, so GridLayout may be called
    // once per page.
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(grid);
    page->addStretch();
    return grid;
}

void cSubMenuPage::CheckConnections(bool ok, const char* line)
{
    if (!ok)
        FpZevError("%s", line);
}

void cSubMenuPage::sltDisableMenuButtons(int ePageId, bool bDisable)
{
    // Skips enabling as well as disabling; the lock icon slot has no such exception.
    if (ePageId == miIgnoredDisableId)
        return;
    if (QAbstractButton* button = Target(ePageId))
        button->setEnabled(!bDisable);
}

void cSubMenuPage::sltSetLockIcon(uint8_t ePageId, bool bSetIcon)
{
    if (QAbstractButton* button = Target(ePageId))
        button->setIcon(bSetIcon ? QIcon(FpImagePath("lock.png")) : QIcon());
}

} // namespace touchdeck
