/*
 * Stands in for the page: its slots turn their calls into text through Note, with a number as
 * detail where one is at hand. The constructor also makes the first shown use of the global
 * singleton's display values.
 */
#include "SourceSelect.h"

#include "SingletonGlobal.h"

namespace touchdeck {

cSourceSelect::cSourceSelect(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_SOURCE_SELECT, QStringLiteral("cSourceSelect"))
{
    // The menu's display identity: no meter display name, value 6.
    cSingletonGlobal::GetInstance(QString(), 6);
}

void cSourceSelect::InitPublisher(cZmqQtPublisher* pPublisher)
{
    // Borrowed pointer: the page never deletes it, so its owner must keep it alive for as long as
    // the page uses it.
    mpPublisher = pPublisher;
    Note("InitPublisher");
}

void cSourceSelect::sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage)
{
    Note("sltSetUnitSettings", QString::number(ePage));
    (void)pUnitSettings;
}

void cSourceSelect::sltHwInfo(const HardwareInfo_s* pHwInfo)
{
    Note("sltHwInfo");
    (void)pHwInfo;
}

void cSourceSelect::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    Note("sltPresetRecalled");
    (void)pRecall;
}

void cSourceSelect::sltSourceRecalled(const PresetRecall_s* pRecall)
{
    Note("sltSourceRecalled");
    (void)pRecall;
}

void cSourceSelect::sltSourceSelectedParams(const SourceSelectParam_s* pParams)
{
    Note("sltSourceSelectedParams");
    (void)pParams;
}

void cSourceSelect::sltSetChannelMeters(int iMeters)
{
    Note("sltSetChannelMeters", QString::number(iMeters));
}

void cSourceSelect::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    // The null test comes before the count is read; a null event is reported without a detail.
    Note("sltLeftBottomRotEncEvt", pRoEvent != nullptr ? QString::number(pRoEvent->CountChange) : QString());
}

// Reports under its own name, so an event sent here can be told from one sent to
// sltLeftBottomRotEncEvt.
void cSourceSelect::RotEncNoOperation(RotaryEncEvent_t* pRoEvent)
{
    Note("RotEncNoOperation", pRoEvent != nullptr ? QString::number(pRoEvent->CountChange) : QString());
}

void cSourceSelect::sltRecallSource()
{
    Note("sltRecallSource");
}

} // namespace touchdeck
