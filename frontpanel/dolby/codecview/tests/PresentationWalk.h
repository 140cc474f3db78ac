#pragma once
// The presentation tab of an ED2 stream as the tests walk it, with what the
// decoder sends: a Dolby Digital Plus programme (a 5.1 bed, no objects) and
// an Atmos one (a 7.1.4 bed and sixteen objects of every class, the widest
// figures), each selected in turn, each table as the operator picks it and
// scrolls it to its end, down and across. `look` gets each state's name
// with the state on the tab.

#include "codecview/DolbyPresentationTab.h"
#include "codecview/PageDolbyMetaData.h"
#include "codecview/DolbyMetaDataRecord.h"
#include "widgets/TextSlider.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QTabWidget>

#include <cstring>
#include <functional>
#include <memory>

namespace cvtest {

inline std::unique_ptr<dlb_pwk_pa_status> TwoPresentations()
{
    auto status = std::make_unique<dlb_pwk_pa_status>();
    status->presentation_count = 2;
    dlb_pwk_presentation& plus = status->presentations[0];
    plus.bed_count = 6;
    for (int i = 0; i < 6; ++i)
        plus.beds[i] = {i + 1, uint8_t(i), 0.0f};
    dlb_pwk_presentation& atmos = status->presentations[1];
    atmos.bed_count = 12;
    const int targets[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};
    for (int i = 0; i < 12; ++i)
        atmos.beds[i] = {targets[i], uint8_t(255 - i), -100.0f};
    atmos.object_count = kDolbyMaxObjects;
    for (int i = 0; i < kDolbyMaxObjects; ++i)
        atmos.objects[i] = {i % 8, -1.0f, 1.0f, -0.5f, uint8_t(255), -100.0f};
    return status;
}

inline void WalkPresentations(cPageDolbyMetaData* metadata, const std::function<void(const QString&)>& look)
{
    const std::unique_ptr<dlb_pwk_pa_status> status = TwoPresentations();
    DolbyMetaData_s ed2{};
    std::strcpy(ed2.StreamType, kDolbyEd2StreamText);
    metadata->sltSetDolbyData(&ed2);
    cDolbyPresentation* tab = metadata->PresentationTab();
    metadata->Tabs()->setCurrentWidget(tab);
    for (int selected : {0, 1}) {
        status->selected = selected;
        metadata->sltSetDolbyED2Data(status.get());
        for (int choice : {0, 1}) {
            tab->Picker()->SetIndexValue(choice);
            tab->sltChangePresType(choice, tab->Picker()->Text());
            const QString state = QStringLiteral("Presentation %1 %2")
                                      .arg(selected == 0 ? QStringLiteral("DD+") : QStringLiteral("Atmos"))
                                      .arg(tab->Picker()->Text());
            QScrollBar* bar = tab->Table()->verticalScrollBar();
            bar->setValue(0);
            look(state);
            for (int step = 1; step <= bar->maximum(); ++step) {
                bar->setValue(step);
                look(state + QStringLiteral(" scrolled %1").arg(step));
            }
            // Sideways, column by column, where the columns are wider than
            // the view.
            QScrollBar* across = tab->Table()->horizontalScrollBar();
            for (int step = 1; step <= across->maximum(); ++step) {
                across->setValue(step);
                look(state + QStringLiteral(" across %1").arg(step));
            }
            across->setValue(0);
        }
    }
}

} // namespace cvtest
