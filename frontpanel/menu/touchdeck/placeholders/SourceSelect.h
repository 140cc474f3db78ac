#pragma once
// Placeholder of cSourceSelect, page PAGE_SOURCE_SELECT: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "JsonParseHwmMessages.h"
#include "UnitRecords.h"
#include "ServerRecords.h"
#include "JsonParseWebRecall.h"
#include "JsonParseNotifMessages.h"
#include "shell/PageIndex.h"

class cZmqQtPublisher;

namespace touchdeck {

class cSourceSelect : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cSourceSelect(QWidget* parent = nullptr);
    // The page's own publishers are made on this one ("TouchdeckPub.ipc").
    void InitPublisher(cZmqQtPublisher* pPublisher);

signals:
    void sigVidInputSelect(touchdeck::VideoInputIndices_e Index);
    void sigNotificationMsg(Notification_s* pNotification);
    void sigSetSourceParamName(const char* pName);

public slots:
    void sltSetUnitSettings(UnitSettings_s* pUnitSettings, uint ePage);
    void sltHwInfo(const HardwareInfo_s* pHwInfo);
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltSourceRecalled(const PresetRecall_s* pRecall);
    void sltSourceSelectedParams(const SourceSelectParam_s* pParams);
    void sltSetChannelMeters(int iMeters);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void RotEncNoOperation(RotaryEncEvent_t* pRoEvent);
    void sltRecallSource();

private:
    cZmqQtPublisher* mpPublisher = nullptr;
};

} // namespace touchdeck
