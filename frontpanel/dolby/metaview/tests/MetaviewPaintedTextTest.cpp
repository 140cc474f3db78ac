// The object visualiser as the screen shows it: its caption and the labels
// of the bed speakers and of the dynamic objects whole, readable and clear
// of one another and of the room's lines, judged from the recorded paint
// (fptest::MisfitPaintedTexts), in both views, with every bed speaker,
// objects near and far across the room, objects above one another and a
// presentation name as long as the record holds.

#include "metaview/PageDolbyVisualiser.h"

#include "PaintedTextCheck.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace metaview;

namespace {

dlb_pwk_pa_status Presentation(const char* name, int beds, std::initializer_list<QVector3D> objects)
{
    dlb_pwk_pa_status s{};
    s.presentation_count = 1;
    s.selected = 0;
    dlb_pwk_presentation& p = s.presentations[0];
    std::strncpy(p.name, name, sizeof p.name - 1);
    for (int index = 1; index <= beds; ++index)
        p.beds[p.bed_count++].speaker_index = index;
    for (const QVector3D& at : objects) {
        dlb_pwk_object& o = p.objects[p.object_count++];
        o.x = at.x();
        o.y = at.y();
        o.z = at.z();
    }
    return s;
}

TEST(MetaviewPaintedText, TheVisualisersLabelsShowWholeOnTheScreen)
{
    const struct
    {
        const char* name;
        dlb_pwk_pa_status presentation;
    } states[] = {
        {"every bed speaker", Presentation("English 5.1.4", 16, {})},
        {"objects near and far",
         Presentation("Commentary", 0,
                      {{0, 0, 0}, {0, 0, 1}, {-0.4f, -0.4f, 0.5f}, {0.2f, 0.3f, 0.2f}, {-0.3f, 0.5f, 0.9f},
                       {0.1f, -0.5f, 0.7f}})},
        {"beds and objects", Presentation("Main", 8, {{0, 0, 0.5f}, {-0.2f, 0.2f, 0.8f}})},
        {"objects above one another",
         Presentation("Stacked", 0,
                      {{0.3f, 0.3f, 0}, {0.3f, 0.3f, 0.2f}, {0.3f, 0.3f, 0.4f}, {0.3f, 0.3f, 0.6f},
                       {0.3f, 0.3f, 0.8f}, {0.3f, 0.3f, 1}})},
        {"the longest name", Presentation("Commentary and effects, English", 4, {{0.9f, 0.9f, 0.9f}})},
    };
    QString found;
    for (const char* view : {"Top View", "Front View"}) {
        for (const auto& state : states) {
            cPageDolbyVisualiser page;
            page.resize(320, 240);
            page.sltSetVisualiserView(view);
            dlb_pwk_pa_status presentation = state.presentation;
            page.sltSetDolbyED2Data(&presentation);
            page.show();
            found += fptest::CheckPaintedTexts(&page, QStringLiteral("metaview"),
                                               QStringLiteral("%1, %2").arg(QString::fromLatin1(view),
                                                                            QString::fromLatin1(state.name)));
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.count(QLatin1Char('\n')) << " misfits:\n" << found.toStdString();
}

} // namespace
