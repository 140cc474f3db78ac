#pragma once
// Where the front panels find the images they load by fixed names. The
// image folder is a fixed path of the unit, looked up under the run root
// (UNIT_ROOT) like every other; the notification button's icon is named
// relative to the program's working folder (the image folder's parent on
// the unit). The pictures themselves are drawn by fpimagegen; a missing file
// only leaves a widget without its picture.

#include <QString>

// The unit's image folder, before the run root is applied.
constexpr const char* kFpImageFolder = "/home/tamsk/mainboard/app/bin/Images/";
// The image folder as the notification button names it.
constexpr const char* kFpLocalImageFolder = "./Images/";

// The path of an image of the image folder, e.g. FpImagePath("Info.png").
QString FpImagePath(const char* name);

// The path of an image named relative to the working folder, e.g.
// FpLocalImagePath("notification.png") = "./Images/notification.png".
QString FpLocalImagePath(const char* name);

// One image the pages load: its file name and the size it is drawn at.
struct FpImageName
{
    const char* name;
    int width;
    int height;
};

// Every image the front-panel programs load by name.
extern const FpImageName kFpImages[];
extern const int kFpImageCount;
