/*
 * A label that fixes its minimum size, plain-text format, colours and font in the constructor and
 * takes its text last.
 */
#include "LoudLabel.h"

#include "LoudnessFonts.h"

namespace touchdeck {

LoudLabel::LoudLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setMinimumSize(50, 33);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QLabel {background-color:  blue;color :            white;}"));
    setFont(LoudnessMonoFont(14));
    setText(text);
}

} // namespace touchdeck
