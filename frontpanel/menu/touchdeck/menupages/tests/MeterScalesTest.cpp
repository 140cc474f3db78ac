// The Meter Scales page and its preview: scale picks, knob turns and
// presses, Save and Back, and selections from the application server in ->
// the ballistics and boundary texts, the edited boundaries and their
// limits, the preview's colours (pixel probes) and the exact
// meter-scale request on the application server's socket.
// Hostile selections stay within the page's fields and ranges. Also the
// scale preview picture: successive paints into one image change only the
// rows that changed, and a sheet of all seven scales side by side.

#include "menupages/AreaScalesMeter.h"
#include "menupages/MeterScales.h"
#include "menupages/ScalePictureLoudness.h"

#include "PagesTestSupport.h"
#include "PixelProbe.h"
#include "Screenshot.h"
#include "meters/MeterScaleTables.h"
#include "testsupport/CaptureStd.h"
#include "widgets/ButtonMain.h"
#include "widgets/TextSlider.h"
#include "widgets/TextFit.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace touchdeck;
using pagestest::Doc;

const QColor kPureGreen(0, 255, 0);
const QColor kYellow(255, 221, 51);
const QColor kRed(255, 0, 0);

using pagestest::Knob;

ScaleInfo_t Info(const char* scale, int red, int yellow, bool fromFp)
{
    ScaleInfo_t info{};
    std::strncpy(info.Scale, scale, sizeof(info.Scale) - 1);
    std::strncpy(info.Float, "OFF", sizeof(info.Float) - 1);
    std::strncpy(info.Bar, "VU", sizeof(info.Bar) - 1);
    info.RedBouandry = red;
    info.YellowBouandry = yellow;
    info.OriginFromFp = fromFp ? 1 : 0;
    return info;
}

Doc ScaleRequest(const std::string& scale, int red, int yellow, const std::string& fl, const std::string& bar)
{
    return {mqnames::kTopicMeterScalesSelect, "{\"Scale\":\"" + scale + "\",\"RedBouandry\":" + std::to_string(red) +
                                       ",\"YellowBouandry\":" + std::to_string(yellow) + ",\"Ballistics\":{\"Float\":\"" +
                                       fl + "\",\"Bar\":\"" + bar + "\"}}"};
}

class MeterScalesTest : public pagestest::cPagesTest
{
protected:
    void SetUp() override
    {
        cPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        mPage = std::make_unique<cMeterScales>();
        mPage->InitPublisher(mPeerPub.get());
    }
    void DropPages() override { mPage.reset(); }

    void Turn(int count)
    {
        RotaryEncEvent_t e = Knob(count);
        mPage->sltLeftBottomRotEncEvt(&e);
    }
    void Pick(int scale) { mPage->sltTextSliderChange(scale, QString()); }
    // The preview's pixel at the row showing the level (hundredths of a dB
    // relative to the reference), after a full repaint.
    QColor PreviewAt(int16_t level)
    {
        int16_t demo = mPage->DemoLevel();
        mPage->Preview()->UpdateMeterWithRepaint(&demo);
        const QImage grab = fptest::Grab(mPage->Preview());
        const ScalePictureLoudness& p = mPage->Preview()->Picture();
        const int row = p.LevelToRow(level);
        const int y = p.Header().topMargin + p.ScaleHeight() - row;
        return QColor(grab.pixel(p.FirstBarX() + p.BarWidth() / 2, y));
    }

    std::unique_ptr<cMeterScales> mPage;
};

TEST_F(MeterScalesTest, StartsOnAesWithItsDefaultBoundariesInDbfs)
{
    EXPECT_EQ(mPage->SavedScale(), 1);
    EXPECT_EQ(mPage->PreviewScale(), 1);
    EXPECT_EQ(mPage->ScalePicker()->Text(), QStringLiteral("AES"));
    EXPECT_EQ(mPage->BoundaryPicker()->Text(), QStringLiteral("Upper"));
    EXPECT_EQ(mPage->FloatLabel()->text(), QStringLiteral("IEC Type I"));
    EXPECT_EQ(mPage->BarLabel()->text(), QStringLiteral("VU"));
    mPage->show();
    EXPECT_EQ(mPage->Red(), -20);
    EXPECT_EQ(mPage->Yellow(), -30);
    EXPECT_EQ(WholeText(mPage->BoundaryLabel()), QStringLiteral("-20\ndBFS"));
    EXPECT_EQ(mPage->Preview()->geometry(), QRect(235, 58, 80, 167));
    EXPECT_FALSE(mPage->Preview()->autoFillBackground());
    EXPECT_TRUE(mPage->Preview()->testAttribute(Qt::WA_OpaquePaintEvent));
    // Green up to -30 dBFS, yellow to -20, red above.
    EXPECT_EQ(PreviewAt(-5000), kPureGreen);
    EXPECT_EQ(PreviewAt(-2500), kYellow);
    EXPECT_EQ(PreviewAt(-1000), kRed);
    int16_t demo = mPage->DemoLevel();
    mPage->Preview()->UpdateMeterWithRepaint(&demo);
    fptest::SaveScreenshot(mPage.get(), "menupages_meter_scales_aes");
}

TEST_F(MeterScalesTest, EachScaleShowsItsBallisticsBoundariesAndUnit)
{
    const struct {
        int scale;
        const char* fl;
        const char* bar;
        int red, yellow;
        float minimum, maximum;
        const char* label; // red is edited
    } rows[] = {
        {0, "OFF", "IEC Type I", 8, 0, -13.25F, 13.0F, "8\ndBr"},
        {1, "IEC Type I", "VU", -20, -30, -72.0F, 0.0F, "-20\ndBFS"},
        {2, "OFF", "IEC Type I", 0, -5, -53.0F, 5.5F, "0\ndBr"},
        {3, "OFF", "IEC Type I", 8, 0, -13.25F, 13.0F, "8\ndBr"},
        {4, "OFF", "VU", 0, -3, -45.0F, 3.5F, "0\ndBr"},
        {5, "OFF", "VU", 0, -10, -56.0F, 16.0F, "0\ndBr"},
        {6, "OFF", "IEC Type I", 0, -10, -44.0F, 12.5F, "0\ndBr"},
    };
    for (const auto& row : rows) {
        Pick(row.scale);
        EXPECT_EQ(mPage->PreviewScale(), row.scale);
        EXPECT_EQ(mPage->FloatLabel()->text(), QString::fromLatin1(row.fl)) << row.scale;
        EXPECT_EQ(mPage->BarLabel()->text(), QString::fromLatin1(row.bar)) << row.scale;
        EXPECT_EQ(mPage->Red(), row.red) << row.scale;
        EXPECT_EQ(mPage->Yellow(), row.yellow) << row.scale;
        EXPECT_EQ(mPage->Preview()->Minimum(), row.minimum) << row.scale;
        EXPECT_EQ(mPage->Preview()->Maximum(), row.maximum) << row.scale;
        EXPECT_EQ(WholeText(mPage->BoundaryLabel()), QString::fromLatin1(row.label)) << row.scale;
    }
    // The yellow boundary's label and colours.
    mPage->sltColorBoundaryChange(cMeterScales::kEditYellow, QStringLiteral("Middle"));
    EXPECT_EQ(WholeText(mPage->BoundaryLabel()), QStringLiteral("-10\ndBr"));
    // A pick outside the scales previews AES and keeps the previewed scale.
    Pick(9);
    EXPECT_EQ(mPage->PreviewScale(), 6);
    EXPECT_EQ(mPage->Preview()->Maximum(), 0.0F);
    Pick(-3);
    EXPECT_EQ(mPage->PreviewScale(), 6);
    mPage->sltColorBoundaryChange(5, QString()); // no such boundary
    EXPECT_EQ(mPage->Editing(), cMeterScales::kEditYellow);
}

TEST_F(MeterScalesTest, TheKnobKeepsRedAboveYellowAndBothWithinTheScale)
{
    mPage->show(); // AES: red -20, yellow -30, -72 .. 0 dBFS
    const struct {
        int edit;
        int count;
        int red, yellow;
    } rows[] = {
        {cMeterScales::kEditRed, 21, -20, -30},    // above the maximum: refused
        {cMeterScales::kEditRed, 20, 0, -30},      // up to the maximum
        {cMeterScales::kEditRed, 1, 0, -30},       // not past it
        {cMeterScales::kEditRed, -31, 0, -30},     // not below yellow
        {cMeterScales::kEditRed, -30, -30, -30},   // red may equal yellow
        {cMeterScales::kEditYellow, 1, -30, -30},  // yellow not above red
        {cMeterScales::kEditYellow, -42, -30, -72}, // down to the minimum
        {cMeterScales::kEditYellow, -1, -30, -72}, // not below it
    };
    for (const auto& row : rows) {
        mPage->sltColorBoundaryChange(row.edit, QString());
        Turn(row.count);
        EXPECT_EQ(mPage->Red(), row.red) << row.edit << " " << row.count;
        EXPECT_EQ(mPage->Yellow(), row.yellow) << row.edit << " " << row.count;
    }
    EXPECT_EQ(WholeText(mPage->BoundaryLabel()), QStringLiteral("-72\ndBFS"));
    // The preview follows: red from -30 dBFS, yellow only from -72.
    EXPECT_EQ(PreviewAt(-2500), kRed);
    EXPECT_EQ(PreviewAt(-5000), kYellow);
    // A press restores every default and the saved scale.
    RotaryEncEvent_t press = Knob(0, 2);
    mPage->sltLeftBottomRotEncEvt(&press);
    EXPECT_EQ(mPage->Red(), -20);
    EXPECT_EQ(mPage->Yellow(), -30);
    // Other events, and every event while the page is hidden, do nothing.
    RotaryEncEvent_t release = Knob(0, 4);
    mPage->sltLeftBottomRotEncEvt(&release);
    mPage->sltLeftBottomRotEncEvt(nullptr);
    mPage->hide();
    mPage->sltColorBoundaryChange(cMeterScales::kEditRed, QString());
    Turn(5);
    EXPECT_EQ(mPage->Red(), -20);
    ExpectNothingMore();
}

TEST_F(MeterScalesTest, SaveSendsTheScaleAndBackDropsUnsavedBoundaries)
{
    mPage->show();
    Pick(0); // EBU: red 8, yellow 0
    Turn(-3);
    EXPECT_EQ(mPage->Red(), 5);
    mPage->SaveButton()->click();
    EXPECT_EQ(Next(), ScaleRequest("EBU", 5, 0, "OFF", "IEC Type I"));
    EXPECT_EQ(mPage->SavedScale(), 0);
    EXPECT_EQ(mPage->SavedName(), QStringLiteral("EBU"));
    EXPECT_EQ(mPage->Preview()->RedLevel(0), 500);
    // Saving a new scale restored the defaults of the others first.
    EXPECT_EQ(mPage->Preview()->RedLevel(1), -2000);
    // Back: every default again, and the Unit Settings menu.
    QSignalSpy pages(mPage.get(), &cPageBase::sigExitToPage);
    Turn(2);
    mPage->BackButton()->click();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toInt(), 5);
    EXPECT_EQ(mPage->Preview()->RedLevel(0), 800);
    // The next show brings the saved boundaries back.
    mPage->hide();
    mPage->show();
    EXPECT_EQ(mPage->Red(), 5);
    EXPECT_EQ(mPage->Preview()->RedLevel(0), 500);
    // Leaving while another scale is previewed shows the saved one again.
    Pick(4);
    mPage->hide();
    EXPECT_EQ(mPage->PreviewScale(), 0);
    EXPECT_EQ(mPage->ScalePicker()->Text(), QStringLiteral("EBU"));
    ExpectNothingMore();
}

TEST_F(MeterScalesTest, ServerSelectionsBecomeTheSavedScaleUnlessTheyCameFromAFrontPanel)
{
    ScaleInfo_t own = Info("DIN", 3, -2, true);
    mPage->sltSetMeterScale(&own);
    EXPECT_EQ(mPage->SavedScale(), 1);
    ScaleInfo_t din = Info("DIN", 3, -2, false);
    mPage->sltSetMeterScale(&din);
    EXPECT_EQ(mPage->SavedScale(), 2);
    EXPECT_EQ(mPage->PreviewScale(), 2);
    EXPECT_EQ(mPage->ScalePicker()->Text(), QStringLiteral("DIN"));
    EXPECT_EQ(mPage->SavedName(), QStringLiteral("DIN"));
    EXPECT_EQ(mPage->Red(), 3);
    EXPECT_EQ(mPage->Yellow(), -2);
    mPage->show();
    EXPECT_EQ(WholeText(mPage->BoundaryLabel()), QStringLiteral("3\ndBr"));
    ExpectNothingMore(); // a received selection is not sent back
}

TEST_F(MeterScalesTest, HostileSelectionsStayWithinTheFieldsAndRanges)
{
    ScaleInfo_t info = Info("", 2000000000, -2000000000, false);
    std::memset(info.Scale, 'X', sizeof(info.Scale)); // no terminator
    const std::string out = testsupport::StdoutOf([&] { mPage->sltSetMeterScale(&info); });
    // An unknown name is AES; the boundaries are cut to what a level holds.
    EXPECT_EQ(mPage->SavedScale(), 1);
    EXPECT_EQ(mPage->SavedRed(), 300);
    EXPECT_EQ(mPage->SavedYellow(), -300);
    EXPECT_EQ(mPage->SavedName(), QStringLiteral("XXXXXXXX"));
    mPage->sltSetMeterScale(nullptr);
    mPage->show();
    mPage->Preview()->UpdateMeter(nullptr);
    mPage->Preview()->UpdateMeterWithRepaint(nullptr);
    int16_t huge = 32767;
    mPage->Preview()->UpdateMeter(&huge);
    (void)fptest::Grab(mPage.get());
    ExpectNothingMore();
}

// ---- the preview picture ----------------------------------------------------

// Row r (counted from the bottom) or the nearest row below it that carries
// no tick line (ticks cross the bar).
int OffTick(const ScalePictureBase& p, int r)
{
    for (;; --r) {
        bool tick = false;
        for (int i = 0; i < p.ScaleLabelCount(); ++i)
            tick = tick || p.ScaleLabel(i).row == p.ScaleHeight() - r;
        if (!tick || r <= 1)
            return r;
    }
}

TEST(ScalePicture, TakesTheScaleTableBottomUpAndLeavesNoRoomForReferenceLabels)
{
    AreaScalesMeter area;
    area.ConfigureScale(1);
    const ScalePictureLoudness& p = area.Picture();
    EXPECT_EQ(p.EntryCount(), 155);
    EXPECT_EQ(p.LevelTable()[0], AES_TABLE[154]);
    EXPECT_EQ(p.LevelTable()[154], AES_TABLE[0]);
    EXPECT_EQ(p.LevelTable()[155], 9900);
    // The bar lies between the tick start and the label column.
    EXPECT_LE(p.FirstBarX() + p.BarWidth(), p.ScaleLabelX());
    EXPECT_EQ(area.Reference(), 0);
    area.ConfigureScale(0);
    EXPECT_EQ(area.Reference(), -18);
    EXPECT_EQ(p.LevelTable()[0], EBU_TABLE[154]);
    // The reference label is kept but never drawn: no orange in a full paint.
    ASSERT_EQ(p.RefLabelCount(), 1);
    EXPECT_STREQ(p.RefLabel(0).text, "-18");
    QImage image(80, 167, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    area.Picture().PaintFull(painter);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(QColor(image.pixel(x, y)), QColor(255, 101, 0)) << x << "," << y;
}

TEST(ScalePicture, SuccessivePaintsIntoOneImageChangeOnlyTheirRows)
{
    AreaScalesMeter area;
    area.ConfigureScale(1); // AES, reference 0
    ScalePictureLoudness& p = area.Picture();
    QImage image(80, 167, QImage::Format_RGB32);
    QPainter painter(&image);
    p.PaintFull(painter);
    const int x = p.FirstBarX() + p.BarWidth() / 2;
    const int bottom = p.Header().topMargin + p.ScaleHeight();
    const auto at = [&](int row) { return QColor(image.pixel(x, bottom - row)); };
    // Up to -10 dBFS: green, yellow and red rows below the level's row.
    const int16_t peaks[1] = {kLevelNone};
    int16_t level[1] = {-1000};
    p.SetLevels(peaks, level, 1);
    p.Paint(painter);
    const int top = p.LevelToRow(-1000);
    EXPECT_EQ(at(1), kPureGreen);
    EXPECT_EQ(at(p.LevelToRow(-2500)), kYellow);
    EXPECT_EQ(at(top), kRed);
    EXPECT_EQ(at(top + 1), QColor(Qt::black));
    // A mark in a row the fall keeps: the next paint must not touch it.
    painter.setPen(Qt::magenta);
    painter.drawPoint(x, bottom - 3);
    level[0] = -4500;
    p.SetLevels(peaks, level, 1);
    p.Paint(painter);
    const int fallen = p.LevelToRow(-4500);
    ASSERT_EQ(OffTick(p, fallen), fallen);
    ASSERT_EQ(OffTick(p, top), top);
    EXPECT_EQ(at(3), QColor(Qt::magenta));
    EXPECT_EQ(at(fallen), QColor(Qt::black)); // the new level's own row is erased
    EXPECT_EQ(at(fallen - 1), kPureGreen);
    EXPECT_EQ(at(top), QColor(Qt::black));
    // A forced paint after a full one draws the whole bar again.
    p.PaintFull(painter);
    p.PaintForced(painter);
    EXPECT_EQ(at(3), kPureGreen);
    EXPECT_EQ(at(OffTick(p, p.ScaleHeight())), kRed);
}

TEST(ScalePicture, AllSevenScalesSideBySide)
{
    constexpr int kWidth = 90;
    QImage sheet(7 * kWidth, 190, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 40));
    QPainter painter(&sheet);
    static const char* const kNames[] = {"EBU", "AES", "DIN", "BBC", "VU", "EXTVU", "NORDIC"};
    for (int scale = 0; scale < 7; ++scale) {
        AreaScalesMeter area;
        area.ConfigureScale(scale);
        painter.save();
        painter.translate(scale * kWidth + 5, 0);
        area.Picture().PaintFull(painter);
        area.Picture().PaintForced(painter);
        painter.restore();
        painter.setPen(Qt::white);
        painter.drawText(scale * kWidth + 5, 185, QString::fromLatin1(kNames[scale]));
        // Every scale's bar ends red at its top and starts green.
        const ScalePictureLoudness& p = area.Picture();
        const int x = scale * kWidth + 5 + p.FirstBarX() + p.BarWidth() / 2;
        const int bottom = p.Header().topMargin + p.ScaleHeight();
        EXPECT_EQ(QColor(sheet.pixel(x, bottom - OffTick(p, 2))), kPureGreen) << kNames[scale];
        EXPECT_EQ(QColor(sheet.pixel(x, bottom - OffTick(p, p.ScaleHeight()))), kRed) << kNames[scale];
    }
    painter.end();
    fptest::SaveScreenshot(sheet, "menupages_meter_scales_all_seven");
}

} // namespace
