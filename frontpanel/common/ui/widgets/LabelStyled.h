#pragma once
// A label with the front panel's look: label style "YellowLightBlack", no
// focus, a fixed-pitch anti-aliased font of 12 pixels. Text is always plain
// text: names and messages from outside are never read as rich text.

#include <QLabel>
#include <QString>

enum FontStyle_e : int {
    FONT_STYLE_UPRIGHT = 0,
    FONT_STYLE_ITALIC = 1,
};

class cLabelStyled : public QLabel
{
    Q_OBJECT

public:
    explicit cLabelStyled(QWidget* parent = nullptr);

    // Pixel size, anti-aliasing preferred, fixed pitch; italic for style 1.
    void AdjustFont(int pixelSize, FontStyle_e style);
    // Shows the text cut at the right end with an ellipsis to the width.
    void SetElidedText(const QString& text);
    // The point size at which the text fits the label (see FontFit.h); the
    // label is not changed.
    static int GetFontSize(const QString& text, const QLabel* label);
};
