// The Dolby meter page as the screen shows it: every text the meters paint
// (cluster names, scale texts, route labels) and every text of the widgets
// over them (the programme label, the source label, the volume slider's
// value) whole, readable and clear of one another and of the bars, frames
// and lines, judged from the recorded paint (fptest::MisfitPaintedTexts):
// for Dolby Digital Plus and Dolby E layouts with and without a programme
// to select, on every scale, with the sliders shown. The Atmos grid page
// (the room and its numbered objects, wandering, crowded and at the edges)
// and the metadata page's tabs with the Atmos button shown (the metadata
// lines, the loudness readouts from their first text to the widest
// figures) are judged the same way.

#include "codecview/AreaDolbyRectangle.h"
#include "codecview/DolbyGridPage.h"
#include "codecview/DolbyLoudnessData.h"
#include "codecview/PageDolbyMeter.h"
#include "codecview/PageDolbyMetaData.h"

#include "DolbyStatusBytes.h"
#include "FpMessagingTest.h"
#include "PaintedTextCheck.h"
#include "PresentationWalk.h"
#include "ScaleInfo.h"
#include "meters/MeterSoloState.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

MeterData_s Full()
{
    MeterData_s data{};
    for (int i = 0; i < 16; ++i)
        data.Ave[i] = data.Peak[i] = 2000;
    return data;
}

class CodecviewPaintedTextTest : public fptest::cFpMessagingTest
{
protected:
    void SetUp() override
    {
        cFpMessagingTest::SetUp();
        cMeterSoloState::GetInstance()->Reset();
        mPage.show();
    }

    void Status(const cvtest::StatusFields& f)
    {
        DecoderStatus_t status{};
        ASSERT_TRUE(cvtest::Decoded(f, &status));
        mPage.sltSetDecoderData(&status);
        MeterData_s full = Full();
        mPage.sltPullMeterData(&full);
    }

    void Check(const QString& state)
    {
        mFound += fptest::CheckPaintedTexts(&mPage, QStringLiteral("codecview"), state);
    }

    cPageDolbyMeter mPage;
    QString mFound;
};

TEST_F(CodecviewPaintedTextTest, EveryTextOfTheMeterPageShowsWholeAmongTheMeters)
{
    struct Layout
    {
        const char* name;
        cvtest::StatusFields status;
    };
    std::vector<Layout> layouts = {
        {"Dolby Digital Plus 5.1, mix modes", cvtest::DolbyDigital("DPlus", 2, 7, 1)},
        {"Dolby Digital 2/0", cvtest::DolbyDigital("D", 1, 2, 0)},
        {"Dolby Digital 1+1", cvtest::DolbyDigital("D", 1, 0, 0)},
    };
    for (int config = 0; config <= 10; ++config)
        layouts.push_back({"Dolby E of 8 programmes", cvtest::DolbyE(8, config)});
    const char* const scales[] = {"EBU", "AES", "DIN", "BBC", "VU", "EXTVU", "NORDIC"};
    for (const Layout& layout : layouts) {
        for (const char* name : scales) {
            Status(layout.status);
            ScaleInfo_t scale{};
            std::snprintf(scale.Scale, sizeof scale.Scale, "%s", name);
            mPage.sltSetMeterScale(&scale);
            Check(QStringLiteral("%1 (configuration %2), %3, programme label \"%4\"")
                      .arg(QString::fromLatin1(layout.name))
                      .arg(layout.status.programConfig)
                      .arg(QString::fromLatin1(name), mPage.ActiveEntry()));
        }
    }
    // The sliders over Dolby E.
    Status(cvtest::DolbyE(8, 0));
    const int volumes[][2] = {{0, 0}, {0, 1023}, {50, 512}, {100, 1023}};
    for (const auto& v : volumes) {
        mPage.sltSetVolume(v[0], v[1]);
        Check(QStringLiteral("volume %1 % (%2)").arg(v[0]).arg(v[1]));
    }
    for (int left : {0, 50, 100}) {
        mPage.sltSetBalance(left, 100 - left);
        Check(QStringLiteral("balance %1").arg(left));
    }
    EXPECT_TRUE(mFound.isEmpty()) << mFound.count(QLatin1Char('\n')) << " misfits:\n" << mFound.toStdString();
}

TEST(CodecviewPaintedText, TheAtmosGridsNumbersShowWholeAmongTheObjects)
{
    cDolbyGrid page;
    page.resize(320, 240);
    page.show();
    DolbyGrid& grid = page.DrawingArea()->Grid();
    QString found = fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), QStringLiteral("grid at start"));
    for (int round = 1; round <= 4; ++round) {
        for (int step = 0; step < 25; ++step)
            grid.SetRandomMovements();
        found += fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"),
                                           QStringLiteral("grid after %1 steps").arg(25 * round));
    }
    // Every object at one spot, then at the corners of where they wander.
    for (int i = 0; i < DolbyGrid::kObjects; ++i)
        grid.SetObject(i, QPoint(240, 110));
    found += fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), QStringLiteral("grid crowded"));
    const QPoint corners[] = {{DolbyGrid::kMinX, DolbyGrid::kMinY},
                              {DolbyGrid::kMaxX, DolbyGrid::kMinY},
                              {DolbyGrid::kMinX, DolbyGrid::kMaxY},
                              {DolbyGrid::kMaxX, DolbyGrid::kMaxY}};
    for (int i = 0; i < DolbyGrid::kObjects; ++i)
        grid.SetObject(i, corners[i % 4] + QPoint(i / 4, i / 4));
    found += fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), QStringLiteral("grid at the edges"));
    EXPECT_TRUE(found.isEmpty()) << found.count(QLatin1Char('\n')) << " misfits:\n" << found.toStdString();
}

TEST(CodecviewPaintedText, TheMetadataPagesTabsShowWhole)
{
    cPageDolbyMetaData page;
    page.resize(320, 240);
    page.show();
    // The Atmos button beside the title: a Dolby ED2 stream, Atmos decoding.
    DolbyDecoderSettings_s settings{};
    std::strcpy(settings.VisualiserMode, "Top View");
    settings.AtmosDecode = true;
    page.sltSetDolbyDecoderMode(&settings);
    DolbyMetaData_s ed2{};
    std::strcpy(ed2.StreamType, kDolbyEd2StreamText);
    page.sltSetDolbyData(&ed2);
    QString found = fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), QStringLiteral("metadata, Atmos"));
    page.Tabs()->setCurrentWidget(page.LoudnessTab());
    found += fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), QStringLiteral("loudness at start"));
    dlb_pwk_m_loud_meter_callback_data typical{-23.0f, -22.5f, -23.1f, -22.9f, -24.0f, -21.7f, 6.2f,
                                               -20.13f, 48.5f, -3.2f, -1.0f, -24, 2, 1};
    dlb_pwk_m_loud_meter_callback_data widest{-100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, 100.0f,
                                              -100.0f, 100.0f, -100.0f, -100.0f, -31, 0, 0};
    page.sltSetDolbyLoudnessData(&typical);
    found += fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), QStringLiteral("loudness typical"));
    page.sltSetDolbyLoudnessData(&widest);
    found += fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), QStringLiteral("loudness widest"));
    EXPECT_TRUE(found.isEmpty()) << found.count(QLatin1Char('\n')) << " misfits:\n" << found.toStdString();
}

// The presentation tab's tables (cvtest::WalkPresentations): every cell and
// header text whole and clear of the grid, at every pick and scroll.
TEST(CodecviewPaintedPresentationTest, ThePresentationTabsTextsShowWholeAmongTheGrid)
{
    cPageDolbyMetaData page;
    page.setFixedSize(320, 240);
    page.show();
    QString found;
    cvtest::WalkPresentations(&page, [&](const QString& state) {
        found += fptest::CheckPaintedTexts(&page, QStringLiteral("codecview"), state);
    });
    EXPECT_TRUE(found.isEmpty()) << found.count(QLatin1Char('\n')) << " misfits:\n" << found.toStdString();
}

} // namespace
