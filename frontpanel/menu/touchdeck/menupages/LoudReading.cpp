/*
 * Stacks a value label over a unit label, both made by one helper, with starting texts that stay
 * until the owner sets others through the accessors.
 */
#include "LoudReading.h"

#include "LoudnessFonts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace touchdeck {

namespace {

QLabel* CentredLabel(QWidget* parent, const QSize& size, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setFixedSize(size);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setText(text);
    return label;
}

} // namespace

LoudReading::LoudReading(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without gaps the two boxes join into one block of 110 by 70 pixels.
    layout->setSpacing(0);
    mpValue = CentredLabel(this, QSize(110, 45), QStringLiteral("-9.5"));
    mpValue->setFont(LoudnessMonoFont(30));
    mpUnit = CentredLabel(this, QSize(110, 25), QStringLiteral("LKFS"));
    mpUnit->setFont(UnitPointFont(font(), 20));
    layout->addWidget(mpValue);
    layout->addWidget(mpUnit);
    // Set on the parent so that one rule reaches both labels.
    setStyleSheet(QStringLiteral("QLabel {background-color:  rgb(255, 101, 0);color :            white;}"));
}

} // namespace touchdeck
