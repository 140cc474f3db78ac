/*
 * Lays out four image buttons in a two by two grid from a table and passes the group's clicks on
 * as buttonClicked. The exclusive group keeps one checkable button down while the operator
 * presses; SetButtonChecked suspends that rule so that code can also leave none checked. Setting a
 * state from code does not raise idClicked, so it never comes back as a press.
 */
#include "LoudControls.h"

#include "images/FpImages.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>

namespace touchdeck {

namespace {

struct ButtonDef_s
{
    int row;
    int column;
    const char* image;
    const char* checkedImage;
    const char* background;
    bool checkable;
};

// The position in the table is the button id, so the order must follow kPlay, kPause, kStop,
// kReset.
const ButtonDef_s kButtonDefs[LoudControls::kButtons] = {
    {0, 0, "Play.png", "PlayOff.png", "rgb(00, 40, 0)", true},
    {0, 1, "Pause.png", "PauseOff.png", "rgb(40, 40, 0)", true},
    {1, 0, "Stop.png", "StopOff.png", "rgb(40, 40, 0)", true},
    {1, 1, "Reset.png", "ResetOff.png", "rgb(40, 0, 0)", false},
};

QPushButton* MakeButton(QWidget* parent, const ButtonDef_s& def)
{
    auto* button = new QPushButton(parent);
    button->setStyleSheet(QStringLiteral("QPushButton {background-color:  %1;}"
                                         "QPushButton:focus{border: none;outline: none;}")
                              .arg(QLatin1String(def.background)));
    button->setMinimumSize(40, 58);
    QIcon icon;
    icon.addPixmap(QPixmap(FpImagePath(def.image)), QIcon::Normal, QIcon::Off);
    // The On pixmap appears while the button is checked, so Reset, which is not checkable, keeps
    // its Off image.
    icon.addPixmap(QPixmap(FpImagePath(def.checkedImage)), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(60, 60));
    button->setCheckable(def.checkable);
    return button;
}

} // namespace

LoudControls::LoudControls(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    mpGroup = new QButtonGroup(this);
    mpGroup->setExclusive(true);
    for (int id = 0; id < kButtons; ++id) {
        const ButtonDef_s& def = kButtonDefs[id];
        mButtons[static_cast<size_t>(id)] = MakeButton(this, def);
        grid->addWidget(mButtons[static_cast<size_t>(id)], def.row, def.column, Qt::AlignCenter);
        mpGroup->addButton(mButtons[static_cast<size_t>(id)], id);
    }
    connect(mpGroup, &QButtonGroup::idClicked, this, &LoudControls::buttonClicked);
}

QPushButton* LoudControls::Button(int id) const
{
    // The null result is what makes the Set operations ignore an unknown id.
    if (id < 0 || id >= kButtons)
        return nullptr;
    return mButtons[static_cast<size_t>(id)];
}

void LoudControls::SetButtonChecked(bool checked, int id)
{
    QPushButton* button = Button(id);
    if (button == nullptr || !button->isCheckable())
        return;
    // An exclusive group keeps its checked button checked: it is released
    // from the rule for the unchecking only.
    mpGroup->setExclusive(false);
    button->setChecked(checked);
    // With the group's rule suspended, checking Pause would leave Play down as well, so the others
    // are released by hand before exclusivity returns.
    if (checked)
        for (QPushButton* other : mButtons)
            if (other != button)
                other->setChecked(false);
    mpGroup->setExclusive(true);
}

void LoudControls::SetButtonDisabled(bool disabled, int id)
{
    if (QPushButton* button = Button(id))
        button->setDisabled(disabled);
}

} // namespace touchdeck
