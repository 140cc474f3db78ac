/*
 * Builds a title label and three checkable buttons in one row, with the third hidden and outside
 * the exclusive group at first. SetTwoOptions and SetThreeOptions fill in the captions and take
 * the third button out of the group or add it, so membership of the group decides which ids can be
 * checked or reported. A click goes from the group's idClicked straight on to buttonClicked, while
 * SetChecked raises no click.
 */
#include "OptionButton.h"

#include "FpConsole.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The three button states weigh the same in the sheet, so the later rule wins: a checked button
// that is disabled shows gray, not green.
const char kStyle[] =
    "QFrame::hover{border: 1px solid yellow;}"
    "QPushButton{color: black;background-color: #F7BA00;border-style: outset;}"
    "QPushButton:pressed{color: black;background-color: white;border-style: inset;}"
    "QPushButton:checked{color: black;background-color: green;border-style: inset;}"
    "QPushButton:disabled{color: black;background-color: gray;border-style: flat;}";

} // namespace

const char* cOptionButton::StyleSheet()
{
    return kStyle;
}

cOptionButton::cOptionButton(QWidget* parent)
    : QFrame(parent)
{
    mpTitle = new QLabel(QStringLiteral("No Label"), this);
    mpTitle->setTextFormat(Qt::PlainText);
    mpTitle->setStyleSheet(QStringLiteral("background-color:#00f100"));
    mpTitle->setAlignment(Qt::AlignCenter);
    mpGroup = new QButtonGroup(this);
    mpGroup->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->addWidget(mpTitle);
    for (int i = 0; i < 3; ++i) {
        mpButtons[i] = new QPushButton(QString::number(i), this);
        mpButtons[i]->setCheckable(true);
        row->addWidget(mpButtons[i]);
    }
    mpGroup->addButton(mpButtons[0], 1);
    mpGroup->addButton(mpButtons[1], 2);
    mpButtons[2]->hide();
    setStyleSheet(QString::fromLatin1(kStyle));
    // A click on the option that is already checked raises idClicked too, so a receiver can get
    // the same id twice running.
    if (!connect(mpGroup, &QButtonGroup::idClicked, this,
                 &cOptionButton::buttonClicked))
        FpZevError("Could not make sig/slot connect in Option Button.");
}

void cOptionButton::SetTwoOptions(const QString& title, const QString& first, const QString& second)
{
    mpTitle->setText(title);
    mpButtons[0]->setText(first);
    mpButtons[1]->setText(second);
    mpGroup->removeButton(mpButtons[2]);
    mpButtons[2]->hide();
    miOptions = 2;
}

void cOptionButton::SetThreeOptions(const QString& title, const QString& first, const QString& second,
                                    const QString& third)
{
    mpTitle->setText(title);
    mpButtons[0]->setText(first);
    mpButtons[1]->setText(second);
    mpButtons[2]->setText(third);
    // A button outside the group has id -1, so the third one is added on the first call or after
    // SetTwoOptions, and a repeated call leaves the group as it is.
    if (mpGroup->id(mpButtons[2]) != 3)
        mpGroup->addButton(mpButtons[2], 3);
    mpButtons[2]->show();
    miOptions = 3;
}

void cOptionButton::SetStyleSheets(const QString& title, const QString& b1, const QString& b2,
                                   const QString& b3)
{
    mpTitle->setStyleSheet(title);
    mpButtons[0]->setStyleSheet(b1);
    mpButtons[1]->setStyleSheet(b2);
    mpButtons[2]->setStyleSheet(b3);
}

void cOptionButton::SetChecked(int id)
{
    if (QAbstractButton* button = mpGroup->button(id))
        button->setChecked(true);
}

void cOptionButton::SetFontSize(int pixelSize)
{
    miFontSize = pixelSize;
    QWidget* parts[] = {mpTitle, mpButtons[0], mpButtons[1], mpButtons[2]};
    for (QWidget* part : parts) {
        QFont font = part->font();
        font.setPixelSize(pixelSize);
        font.setStyleStrategy(QFont::PreferAntialias);
        font.setFixedPitch(true);
        part->setFont(font);
    }
}

void cOptionButton::SetMinimumHeight(int height)
{
    QWidget* parts[] = {mpTitle, mpButtons[0], mpButtons[1], mpButtons[2]};
    for (QWidget* part : parts)
        part->setMinimumHeight(height);
}

void cOptionButton::UpdateLayout()
{
    if (miOptions != 3)
        return;
    const double w = width();
    // Title (20%) and buttons (3 x 24%) leave 8% of the width, split into six gaps. At w = 600 a
    // gap is 8: the title covers 8 to 128, the buttons start at 144, 296 and 448, and the last
    // ends at 592.
    const double gap = 0.08 * w / 6;
    const QRect title = mpTitle->geometry();
    mpTitle->setGeometry(static_cast<int>(gap), title.y(), static_cast<int>(0.2 * w), title.height());
    double x = 0.2 * w + 3 * gap;
    for (QPushButton* button : mpButtons) {
        const QRect r = button->geometry();
        button->setGeometry(static_cast<int>(x), r.y(), static_cast<int>(0.24 * w), r.height());
        x += 0.24 * w + gap;
    }
}

// The label passes its presses up to this frame, so a press on the title counts as one on the
// widget; accepting it keeps it from the parent.
void cOptionButton::mousePressEvent(QMouseEvent* event)
{
    emit sigSliderPressed(this);
    event->accept();
}
