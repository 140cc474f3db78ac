#pragma once
// Placeholder of cLoudnessMeter, page PAGE_LOUDNESS_METER: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "JsonParseHwmMessages.h"
#include "LoudnessRecords.h"
#include "JsonParseMetersInfo.h"

namespace touchdeck {

class cLoudnessMeter : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cLoudnessMeter(QWidget* parent = nullptr);

public slots:
    void sltSetLoudnessConfig(LoudnessConfig_t* pConfig);
    void sltSetLoudnessData(LoudnessRawData_t* pData);
    void sltSetChanConfig(uint8_t numChans, DisplaySlotConfig_t* pChanConfigs, bool bOriginFromFp);
    void sltSetLoudnessCmdFromWeb(int command);
    void sltUpdateLoudnessCluster(LoudnessCluster_t* pCluster);
    void sltSetLoudnessCluster(int clusterId, bool bOriginFromFp);
    void sltUpdateLoudnessCluster(int clusterId);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
};

} // namespace touchdeck
