#pragma once
// Placeholder of cPresetSelect, page PAGE_ALL_PRESETS: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "JsonParseHwmMessages.h"
#include "NamedList.h"
#include "JsonParseWebRecall.h"

class cZmqQtPublisher;

namespace touchdeck {

class cPresetSelect : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPresetSelect(QWidget* parent = nullptr);
    void InitPublisher(cZmqQtPublisher* pPublisher);

signals:
    void sigSetSourceParamName(const char* pName);

public slots:
    void sltCollectionArrived(const NamedList_s* pRoot);
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltSourceSelected(const PresetRecall_s* pRecall);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltRecallPreset();

private:
    cZmqQtPublisher* mpPublisher = nullptr;
};

} // namespace touchdeck
