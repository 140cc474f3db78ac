// The images the pages load by name: fpimagegen, run as the build runs it,
// draws every one into the image folder under the run root; each loads
// through the programs' own path functions at its size and is not blank.
// A contact sheet of all of them goes to the screenshot folder.

#include "images/FpImages.h"

#include "Screenshot.h"

#include "testsupport/Process.h"
#include "testsupport/TestRunRoot.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace fptest;
using testsupport::Millis;

namespace {

struct NamedImage
{
    const char* name;
    int width;
    int height;
};

// Every image name the pages give, at the size of the widget that shows it.
const NamedImage kNamed[] = {
    {"Info.png", 50, 50},       {"Warn.png", 50, 50},         {"Critical.png", 50, 50},
    {"lock.png", 32, 32},       {"Play.png", 60, 60},         {"PlayOff.png", 60, 60},
    {"Pause.png", 60, 60},      {"PauseOff.png", 60, 60},     {"Stop.png", 60, 60},
    {"StopOff.png", 60, 60},    {"Reset.png", 60, 60},        {"ResetOff.png", 60, 60},
    {"VolumeMute.png", 28, 28}, {"headphones.png", 28, 28},   {"VideoInout.jpg", 320, 174},
    {"software_upgrade.bmp", 320, 240}, {"software_upgrade_right_meter.bmp", 320, 240},
};

// Not blank: something opaque is drawn on at least a tenth of the image,
// and the image is not one flat colour.
bool HasAPicture(const QImage& image)
{
    QSet<QRgb> colours;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            colours.insert(p & 0xf0f0f0f0);
            if (qAlpha(p) > 128)
                ++opaque;
        }
    }
    return colours.size() >= 2 && opaque * 10 >= image.width() * image.height();
}

class ImageNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.Ok()) << root.Error();
        testsupport::cProcess generator;
        ASSERT_TRUE(generator.Start({FP_IMAGEGEN})) << generator.StartError();
        const auto status = generator.WaitExit(Millis(60000));
        ASSERT_TRUE(status && status->CleanExit()) << generator.Stderr();
    }

    testsupport::cTestRunRoot root;
};

TEST_F(ImageNamesTest, EveryNamedImageLoadsAtItsSize)
{
    QImage sheet(4 * 80, 6 * 80, QImage::Format_RGB32);
    sheet.fill(QColor(127, 127, 127));
    QPainter painter(&sheet);
    int cell = 0;
    for (const NamedImage& n : kNamed) {
        const QString path = FpImagePath(n.name);
        EXPECT_TRUE(path.startsWith(QString::fromStdString(root.Path()))) << path.toStdString();
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << n.name;
        EXPECT_EQ(image.size(), QSize(n.width, n.height)) << n.name;
        EXPECT_TRUE(HasAPicture(image)) << n.name;
        painter.drawImage(QRect((cell % 4) * 80 + 2, (cell / 4) * 80 + 2, 76, 76), image);
        ++cell;
    }
    painter.end();
    SaveScreenshot(sheet, QStringLiteral("images-contact-sheet"));
}

TEST_F(ImageNamesTest, TheNotificationIconIsFoundFromTheProgramsFolder)
{
    EXPECT_EQ(FpLocalImagePath("notification.png"), QStringLiteral("./Images/notification.png"));
    const QString programFolder = QString::fromStdString(root.Under("/home/tamsk/mainboard/app/bin"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(programFolder));
    const QImage image(FpLocalImagePath("notification.png"));
    QDir::setCurrent(before);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(52, 44));
    EXPECT_TRUE(HasAPicture(image));
}

TEST_F(ImageNamesTest, AMissingImageOnlyLeavesAnEmptyPicture)
{
    ASSERT_TRUE(QFile::remove(FpImagePath("Info.png")));
    const QImage image(FpImagePath("Info.png"));
    EXPECT_TRUE(image.isNull());
}

} // namespace
