#pragma once
// The "Audio Meter" page (index 1) of a meter display: the bar-meter widget
// with this display's half of the channels (the left display slots 1..8,
// every other display slots 9..16), a source label above it, and on the
// right display a loudness read-out and the volume and balance sliders. It
// feeds the widget meter data, touches and encoder turns, publishes what
// the operator does on the meters (mutes, solos, gains, routes, loudness
// cluster, Dolby pair zoom) and applies what the other display did. What
// comes from the other display is applied without publishing it again.
//
// Pointers handed in by the slots belong to the sender and are read during
// the call; only the channel configuration is kept, as a copy. While the
// page is hidden, meter data, loudness data, SDI texts, solo and zoom
// requests and encoder events are dropped. GUI thread only.

#include "meters/TapHoldGesture.h"
#include "pages/PageBase.h"

#include "JsonParseMetersInfo.h"
#include "SettingsTypes.h"

#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>

class QLabel;
class BalanceSlider;
class VolumeSlider;
class cAudioMeter;
class cButtonMain;
class cJsonPublishAppMsgs;
class cJsonPublishDolbyZoom;
class cJsonPublishFpAppSettings;
class cJsonPublishPeerMeters;
class cZmqQtPublisher;
struct DolbyDecoderSettings_s;
struct HwHeadPhoneStatus_t;
struct LoudnessConfig_t;
struct LoudnessRawData_t;
struct MeterData_s;
struct Notification_s;
struct PresetRecall_s;
struct RotaryEncEvent_t;
struct ScaleInfo_t;
struct UnitSettings_s;

namespace barview {

class cPageAudioMeter : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 1000;
    static constexpr int kLoudnessResetMs = 15000;
    static constexpr int kLabelBackMs = 5000;
    static constexpr int kSourceModeMs = 1000;
    static constexpr int kFontPoints = 16;

    // Decoder status: 0 waiting, 1 timed out, 2 running, 3 not yet reported.
    enum DecoderStatus_e : int { DECODER_WAITING = 0, DECODER_TIMEOUT = 1, DECODER_OKAY = 2, DECODER_UNKNOWN = 3 };
    enum LabelMode_e : int { LABEL_SOURCE = 0, LABEL_ROTARY_NAME = 1 };

    // Reads the display from cSingletonGlobal, builds the widgets and applies
    // the default configuration (16 slots, "Pair 1" .. "Pair 8").
    explicit cPageAudioMeter(QWidget* parent = nullptr);
    ~cPageAudioMeter() override;

    // Hands the instance's publisher to the four writers.
    void SetPublisher(cZmqQtPublisher* publisher);

    // What the tests and the main window read.
    int Display() const { return miDisplay; }
    cAudioMeter* Meter() const { return mpMeter; }
    QLabel* SourceLabel() const { return mpSourceLabel; }
    cButtonMain* LoudnessButton() const { return mpLoudnessButton; }
    cButtonMain* SecondLoudnessButton() const { return mpLoudnessButton2; }
    VolumeSlider* Volume() const { return mpVolume; }
    BalanceSlider* Balance() const { return mpBalance; }
    QLabel* MuteIcon() const { return mpMuteIcon; }
    QLabel* HeadphoneIcon() const { return mpHeadphoneIcon; }
    uint8_t ChannelCount() const { return muChannelCount; }
    int MeterSetOffset() const { return miMeterSetOffset; }
    int MetersToShow() const { return miMetersToShow; }
    bool IsLoudnessMode() const { return mbLoudnessMode; }
    int LoudnessWindow() const { return miLoudnessWindow; }
    const QString& LoudnessLabel() const { return mLoudnessLabel; }
    const QString& SourceText() const { return mSourceText; }
    const QString& SdiStatusText() const { return mSdiText; }
    int LabelMode() const { return miLabelMode; }
    bool IsDecoderPresent() const { return mbDecoderPresent; }
    int DecoderStatus() const { return miDecoderStatus; }
    bool IsChannelSoloActive() const { return mbChannelSoloActive; }
    bool IsPageHidden() const { return mbHidden; }
    bool IsLoudnessTimerRunning() const { return mLoudnessTimer.isActive(); }
    // The loudness reset interval: kLoudnessResetMs unless a test shortens
    // it. The timer runs only while loudness mode is on; whatever ends the
    // mode stops it, so it never ends a later mode.
    void SetLoudnessResetMs(int ms) { miLoudnessResetMs = ms; }

signals:
    void sigSubscribeMeterData();
    void sigUnSubscribeMeterData();

public slots:
    // Channel configuration and meter data
    void sltSetChanConfig(uint8_t count, DisplaySlotConfig_t* configs, bool fromFrontPanel);
    void sltSetSourceMeterSetNum(int meterSet, bool apply);
    void sltSetNumMeters(int count);
    void sltSetUnitSettings(UnitSettings_s* settings, uint page);
    void sltPullMeterData(MeterData_s* levels);
    void sltSetMeterScale(ScaleInfo_t* scale);
    void sltDolbyDetectInfo(uint8_t* codes);

    // Source label
    void sltSourceRecalled(const PresetRecall_s* recall);
    void sltPresetRecalled(const PresetRecall_s* recall);
    void sltSetParamRotarySourceName(const char* name);
    void sltSetCurSrcMode();
    void sltSetSDIStatus(const char* status);

    // Volume, balance, headphones
    void sltSetVolume(int percent, int value);
    void sltSetBalance(int left, int right);
    void sltShowLblPresets();
    void sltHeadphonePlugStatus(HwHeadPhoneStatus_t* status);

    // Touch and encoders
    void sltRightBottomRotEncEvt(RotaryEncEvent_t* event);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* event);

    // What the meter widget reports
    void sltPublishMute(uint8_t* mutes);
    void sltPublishSoloCluster(int cluster, bool soloed);
    void sltPublishSoloChannel(int channel, bool soloed);
    void sltPublishLoudnessCluster(int cluster);
    void sltPublishChannelRoute(int meter, AudioSpeakerType_e assignment, uint8_t* routes, bool publish);
    void sltPublishChannelGainValue(int meter, int gainDb, int16_t* gains, bool publish);
    void sltPublishChannelGainFlag(bool flag, int value);
    void sltDolbyZoomPair(int pair);

    // What the other display reports
    void sltUpdateSoloCluster(int cluster, bool soloed);
    void sltUpdateSoloChannel(int channel, bool soloed);
    void sltUpdateChGain(int16_t* gains, int meter, int16_t gainDb);
    void sltUpdateChannelRoute(uint8_t* routes, int meter, int assignment);
    void sltUpdateChannelGainFlag(bool flag, int value);
    void sltSetLoudnessMode(bool on);
    void sltUpdateLoudnessCluster(int cluster);

    // Loudness
    void sltSetLoudnessCluster(int cluster, bool fromFrontPanel);
    void sltSetLoudnessConfig(LoudnessConfig_t* config);
    void sltSetLoudnessData(LoudnessRawData_t* loudness);
    void sltPublishLoudnessMode();
    void sltResetLoudness();

    // Relays and Dolby settings
    void sltSendPeerAppMsgs(const char* topic, const char* payload);
    void sltSendDolbyControlMessages(const char* topic, const char* payload);
    void sltSetDolbyDecoderSettings(DolbyDecoderSettings_s* settings);
    void sltShowVideo(bool show);
    void sltSetShowNotification(Notification_s* notification);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // What the meters do with a tap and a hold (mTouch).
    void TapMeter(const QPoint& position);
    void HoldMeter(const QPoint& position);
    bool IsLeft() const;
    bool IsRight() const;
    void BuildWidgets();
    void ConnectAll();
    void ApplyDefaultConfiguration();
    void RebuildMeters();
    void Redraw();
    // The source text on the label, fitted (nothing for an empty text).
    void ShowLabelText();
    // A gain text or speaker name fitted to the label, on the left display
    // only.
    void ShowFittedOnLeft(const QString& text);
    void ShowGainFlagLabel(bool flag, int value);
    void SetLoudness(bool on, bool publish);
    void RaiseNotification(const char* text);

    int miDisplay = 0;
    int miNumber = 0;

    DisplaySlotConfig_t mConfig[cJsonParseMetersInfo::kSlots] = {};
    bool mbHaveConfig = false;
    uint8_t muChannelCount = 0;
    int miMeterSetOffset = 0;
    int miMetersToShow = 16;

    QString mSourceText;
    QString mSdiText;
    int miLabelMode = LABEL_SOURCE;

    bool mbLoudnessMode = false;
    int miLoudnessResetMs = kLoudnessResetMs;
    int miLoudnessWindow = 0;
    QString mLoudnessUnit;
    QString mLoudnessLabel;

    bool mbDecoderPresent = false;
    int miDecoderStatus = DECODER_UNKNOWN;

    bool mbHeadphonePlugged = false;
    bool mbSpeakerMuted = false;

    bool mbHidden = true;
    bool mbPushSeen = false;
    bool mbHoldSeen = false;
    bool mbChannelSoloActive = false;

    cTapHoldGesture mTouch{kHoldMs, [this](const QPoint& p) { TapMeter(p); },
                           [this](const QPoint& p) { HoldMeter(p); }};
    QTimer mLoudnessTimer;
    QTimer mLabelTimer;
    QTimer mSourceModeTimer;

    cJsonPublishAppMsgs* mpAppMsgs = nullptr;
    cJsonPublishFpAppSettings* mpAppSettings = nullptr;
    cJsonPublishPeerMeters* mpPeerMeters = nullptr;
    cJsonPublishDolbyZoom* mpDolbyZoom = nullptr;

    cAudioMeter* mpMeter = nullptr;
    QLabel* mpSourceLabel = nullptr;
    cButtonMain* mpLoudnessButton = nullptr;
    cButtonMain* mpLoudnessButton2 = nullptr;
    VolumeSlider* mpVolume = nullptr;
    BalanceSlider* mpBalance = nullptr;
    QLabel* mpMuteIcon = nullptr;
    QLabel* mpHeadphoneIcon = nullptr;
};

} // namespace barview
