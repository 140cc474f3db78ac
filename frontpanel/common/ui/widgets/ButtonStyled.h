#pragma once
// A push button with the front panel's look: button style
// "GreenWhiteGreen", not checkable, no focus, a fixed-pitch anti-aliased
// font of 12 pixels.

#include <QPushButton>

class cButtonStyled : public QPushButton
{
    Q_OBJECT

public:
    explicit cButtonStyled(QWidget* parent = nullptr);

    // Pixel size, anti-aliasing preferred, fixed pitch.
    void AdjustFontSize(int pixelSize);
    // Shows the image file as a flat 220 x 63 icon; a null path changes
    // nothing, a missing file leaves the button without a picture.
    void SetBackgroundImage(const char* path);
};
