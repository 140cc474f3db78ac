/*
 * Stands in for the page: it keeps the publisher it is given and reports each call through Note.
 */
#include "PresetSelect.h"

namespace touchdeck {

cPresetSelect::cPresetSelect(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_ALL_PRESETS, QStringLiteral("cPresetSelect"))
{
}

void cPresetSelect::InitPublisher(cZmqQtPublisher* pPublisher)
{
    // Not owned: the page never deletes it.
    mpPublisher = pPublisher;
    Note("InitPublisher");
}

void cPresetSelect::sltCollectionArrived(const NamedList_s* pRoot)
{
    Note("sltCollectionArrived");
    (void)pRoot;
}

void cPresetSelect::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    Note("sltPresetRecalled");
    (void)pRecall;
}

void cPresetSelect::sltSourceSelected(const PresetRecall_s* pRecall)
{
    Note("sltSourceSelected");
    (void)pRecall;
}

void cPresetSelect::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    // A null event is still reported, only without its count; a turn of -2 gives the detail "-2".
    Note("sltLeftBottomRotEncEvt", pRoEvent != nullptr ? QString::number(pRoEvent->CountChange) : QString());
}

void cPresetSelect::sltRecallPreset()
{
    Note("sltRecallPreset");
}

} // namespace touchdeck
