/*
 * Creates a title above a box of exclusive buttons and hands each button's index to the group as
 * its id. The group is the sole record of the buttons: the setters look a button up through
 * Button(n) and skip ids it does not know. Clicks leave through buttonClicked, and no button is
 * checked until the operator or SetChecked picks one.
 */
#include "OptionButtonGroup.h"

#include "FpConsole.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The font sizes given here win over a setFont on the label or the buttons; a different size needs
// a style sheet.
const char kStyle[] =
    "QLabel{font-size: 16px;color: #ffffff;background-color: rgba(128, 128, 128, 100%);border-width: 0px;"
    "border-color: grey;border-style: outset;border-radius: 3px;padding: 3px;}"
    "QPushButton{font-size: 16px;color: black;background-color: #556b3f;border-style: outset;"
    "border-color:#5e0000;}"
    "QPushButton:pressed{color: black;background-color: white;border-style: inset;border-color:black;}"
    "QPushButton:checked{color: #ffffff;background-color: #00bb00;border-style: outset;border-color:black;}"
    "QPushButton:disabled{color: black;background-color: #D8D8D8;border-style: flat;}";

} // namespace

const char* cOptionButtonGroup::StyleSheet()
{
    return kStyle;
}

cOptionButtonGroup::cOptionButtonGroup(QWidget* parent, int count, int vertical)
    : QFrame(parent)
    , miCount(std::clamp(count, 0, kMaxButtons))
    , mbVertical(vertical == 1)
{
    setStyleSheet(QString::fromLatin1(kStyle));
    mpGroup = new QButtonGroup(this);
    mpGroup->setExclusive(true);
    mpTitle = new QLabel(QStringLiteral("Default"), this);
    mpTitle->setTextFormat(Qt::PlainText);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(mpTitle);
    // Both casts are needed because the two layout classes are unrelated pointer types to the
    // conditional operator.
    QBoxLayout* buttons = mbVertical ? static_cast<QBoxLayout*>(new QVBoxLayout())
                                     : static_cast<QBoxLayout*>(new QHBoxLayout());
    outer->addLayout(buttons);
    for (int id = 0; id < miCount; ++id) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        buttons->addWidget(button);
        mpGroup->addButton(button, id);
    }
    if (!connect(mpGroup, &QButtonGroup::idClicked, this,
                 &cOptionButtonGroup::buttonClicked))
        FpZevError("Could not make sig/slot connect in Area Loudness Buttons.");
}

QPushButton* cOptionButtonGroup::Button(int n) const
{
    // The group returns null for an unknown id and qobject_cast passes null through, which is what
    // the setters below test for.
    return qobject_cast<QPushButton*>(mpGroup->button(n));
}

void cOptionButtonGroup::SetButtonText(const char* text, int n)
{
    if (QPushButton* button = Button(n))
        button->setText(QString::fromUtf8(text != nullptr ? text : ""));
}

void cOptionButtonGroup::SetButtonSize(QSize size, int n)
{
    if (QPushButton* button = Button(n))
        button->setFixedSize(size);
}

void cOptionButtonGroup::SetChecked(int n)
{
    if (QPushButton* button = Button(n))
        button->setChecked(true);
}

void cOptionButtonGroup::ClearChecked()
{
    // An exclusive group keeps one button checked; it lets go only while
    // it is not exclusive.
    mpGroup->setExclusive(false);
    // setChecked raises toggled but not clicked, so buttonClicked stays quiet here.
    for (QAbstractButton* button : mpGroup->buttons())
        button->setChecked(false);
    // Turning exclusivity back on checks nothing by itself, so the group stays empty until the
    // next choice.
    mpGroup->setExclusive(true);
}

void cOptionButtonGroup::SetTitle(const char* title)
{
    mpTitle->setText(QString::fromUtf8(title != nullptr ? title : ""));
}
