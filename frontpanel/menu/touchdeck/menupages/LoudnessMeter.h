#pragma once
// The "Loudness Meter" page (page 8): the measurement of the selected
// loudness cluster as the loudness program publishes it ("LoudnessData"):
// a bar relative to the loudness reference, the current reading in LUFS or
// LKFS coloured by the alarm setting, and the LRA, programme, maximum and
// true-peak values. Its transport buttons send "FpLoudnessCmd" and the
// left-bottom knob steps through the clusters of the last channel
// configuration, sending "FpSetLoudnessCluster".
//
// Records passed to the slots are read during the call only (the channel
// configuration is copied). Indexes from messages are range-checked.
// GUI thread only.

#include "pages/PageBase.h"

#include "JsonParseHwmMessages.h"
#include "JsonParseMetersInfo.h"
#include "JsonPublishLoudness.h"
#include "LoudnessRecords.h"

#include <array>
#include <cstdint>

class QLabel;
class cButtonMain;

namespace touchdeck {

class AreaLoudnessButtons;
class AreaLoudnessLabels;
class AreaLoudnessMeter;

class cLoudnessMeter : public cPageBase
{
    Q_OBJECT

public:
    enum Window_e { kMomentary = 0, kShortTerm = 1, kCustom = 2 };
    enum Transport_e { kRunning = 0, kPaused = 1, kStopped = 2 };
    static constexpr int kMaxClusters = 16;
    static constexpr int kClusterNameChars = 15;

    explicit cLoudnessMeter(QWidget* parent = nullptr);

    int WindowType() const { return miWindow; }
    int TransportState() const { return miTransport; }
    bool StopAllowed() const { return mbStopAllowed; }
    int ClusterCount() const { return miClusters; }
    int SelectedCluster() const { return miSelected; }
    int ClusterId(int index) const;
    QString ClusterName(int index) const;
    const int16_t* BarValue() const { return mbHasBarValue ? &miBarValue : nullptr; }
    AreaLoudnessLabels* Readings() const { return mpLabels; }
    AreaLoudnessMeter* Bar() const { return mpMeter; }
    AreaLoudnessButtons* Transport() const { return mpButtons; }
    QLabel* ClusterLabel() const { return mpClusterLabel; }
    cButtonMain* BackButton() const { return mpBack; }

signals:
    void sigUpdateMeter(int16_t* level);
    void sigSetLoudnessCluster(int clusterId);

public slots:
    void sltSetLoudnessData(LoudnessRawData_t* pData);
    void sltSetLoudnessConfig(LoudnessConfig_t* pConfig);
    void sltSetLoudnessCmdFromWeb(int command);
    // The right-bottom knob has no use here.
    void sltRightBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltSetChanConfig(uint8_t numChans, DisplaySlotConfig_t* pChanConfigs, bool bOriginFromFp);
    void sltUpdateLoudnessCluster(LoudnessCluster_t* pCluster);
    void sltUpdateLoudnessCluster(int clusterId);
    void sltSetLoudnessCluster(int clusterId, bool bOriginFromFp);
    void sltCancelExit();
    void sltLoudnessBtnClicked(int id);
    void sltExitToMeters();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Cluster_s
    {
        int32_t id;
        char name[kClusterNameChars + 1];
    };

    void ApplyReadingColours(const LoudnessConfig_t& config, int reference, int tolerance);
    void ApplyStandard(const LoudnessConfig_t& config);
    void ApplyWindow(const LoudnessConfig_t& config);
    void ApplyMode(const LoudnessConfig_t& config);
    void AddCluster(const DisplaySlotConfig_t& slot);
    int IndexForId(int clusterId) const;
    void ShowCluster();
    void SendCluster();
    void SendCommand(const char* command);
    void CheckTransport(bool pause, bool play, bool stop);

    AreaLoudnessLabels* mpLabels = nullptr;
    AreaLoudnessMeter* mpMeter = nullptr;
    AreaLoudnessButtons* mpButtons = nullptr;
    cButtonMain* mpBack = nullptr;
    QLabel* mpClusterLabel = nullptr;
    int miWindow = kMomentary;
    int miTransport = kRunning;
    bool mbStopAllowed = true;
    std::array<Cluster_s, kMaxClusters> mClusters{};
    int miClusters = 0;
    int miSelected = 0;
    int16_t miBarValue = 0;
    bool mbHasBarValue = false; // no reading yet: nothing to redraw on show
    cJsonPublishLoudness mPublisher;
};

} // namespace touchdeck
