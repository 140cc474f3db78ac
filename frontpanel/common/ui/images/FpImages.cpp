/*
 * Turns image file names into paths, either under the run root or relative to the working folder,
 * and holds the table of image names with their sizes.
 */
#include "images/FpImages.h"

#include "RunRoot.h"

#include <string>

QString FpImagePath(const char* name)
{
    return QString::fromStdString(UnitPath(std::string(kFpImageFolder) + name));
}

QString FpLocalImagePath(const char* name)
{
    return QString::fromLatin1(kFpLocalImageFolder) + QString::fromLatin1(name);
}

// Sizes are those of the widgets that show them.
const FpImageName kFpImages[] = {
    {"notification.png", 52, 44},
    {"Info.png", 50, 50},
    {"Warn.png", 50, 50},
    {"Critical.png", 50, 50},
    {"lock.png", 32, 32},
    {"Play.png", 60, 60},
    {"PlayOff.png", 60, 60},
    {"Pause.png", 60, 60},
    {"PauseOff.png", 60, 60},
    {"Stop.png", 60, 60},
    {"StopOff.png", 60, 60},
    {"Reset.png", 60, 60},
    {"ResetOff.png", 60, 60},
    {"VolumeMute.png", 28, 28},
    {"headphones.png", 28, 28},
    {"VideoInout.jpg", 320, 174},
    {"software_upgrade.bmp", 320, 240},
    {"software_upgrade_right_meter.bmp", 320, 240},
};
// The header declares the table without a size, so other files need this count; it follows the
// rows by itself.
const int kFpImageCount = int(sizeof kFpImages / sizeof kFpImages[0]);
