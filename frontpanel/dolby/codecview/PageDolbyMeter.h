#pragma once
// Page 2 of the Dolby meter program: ten audio meters laid out by what the
// Dolby decoder reports, the source name and zoom pair, the volume and
// balance sliders, and the Dolby E program / Dolby Digital Plus mix-mode
// selection that the metadata page's left-bottom encoder steps through.
//
// Every decoder status is republished unchanged on "DolbyDecoderStatus". The
// meters are laid out again only when the status names another layout than
// the one shown (another codec family, acmod or program configuration), and
// the selection list is rebuilt only when its entries change: the decoder
// sends its status many times a second, and re-laying on each one would
// clear the operator's solos and put the selection back to its first entry
// before it could be stepped.
//
// GUI thread only. Records passed by pointer are read during the call only.

#include "DolbyClusterHelper.h"
#include "DolbyDecoderSettingsHelper.h"
#include "DolbyMetaDataRecord.h"
#include "DolbyLoudnessRecord.h"

#include "DolbyDecoderSettings.h"
#include "DolbyPresentation.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseWebRecall.h"
#include "MeterData.h"
#include "MqDolbyDecoderStatus.h"
#include "ScaleInfo.h"
#include "SettingsTypes.h"
#include "meters/TapHoldGesture.h"
#include "pages/PageBase.h"

#include <QMap>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>

class BalanceSlider;
class VolumeSlider;
class cAudioMeter;
class cButtonStyled;
class cJsonPublishAppMsgs;
class cJsonPublishDolbyControl;
class cJsonPublishFpAppSettings;
class cLabelStyled;
class cZmqQtPublisher;
struct Notification_s;

// Which text the source label shows.
enum SourceMode_e : int {
    INPUTSOURCE_MODE = 0,
    SDISTATUS_MODE = 1,
    DOLBY_MODE = 2,
};

// Which video input a page asks for (not asked by this page).
enum VideoInputIndices_e : int {
    VIDEO_INPUT_NONE = 0,
};

class cPageDolbyMeter : public cPageBase
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 1000;
    static constexpr int kNotificationMs = 10000;
    static constexpr int kSliderMs = 5000;
    static constexpr int kMeterAreaWidth = 320;

    explicit cPageDolbyMeter(QWidget* parent = nullptr);
    ~cPageDolbyMeter() override;

    // The program's one publisher; a null one stops the program.
    void InitMutePublisher(cZmqQtPublisher* publisher);
    void InitPeerPublisher(cZmqQtPublisher* publisher);
    void InitDolbyControlPublisher(cZmqQtPublisher* publisher);
    void InitDolbyZoomPublisher(cZmqQtPublisher* publisher);

    // What the tests and the main window read.
    cAudioMeter* Meter() const { return mpMeter; }
    cLabelStyled* SourceLabel() const { return mpSourceLabel; }
    cLabelStyled* ProgramLabel() const { return mpProgramLabel; }
    VolumeSlider* Volume() const { return mpVolume; }
    BalanceSlider* Balance() const { return mpBalance; }
    const DisplaySlotConfig_t* CurrentSlots() const { return mpCurrentSlots; }
    int SpeakerLayoutIndex() const { return miSpeakerLayout; }
    int DecoderStatusColour() const { return miDecoderStatusColour; }
    int ActiveIndex() const;
    int ActiveCount() const;
    QString ActiveEntry() const;
    bool IsStatusIgnored() const { return mbStatusIgnored; }
    bool IsDownmixMuted() const { return mbDownmixMuted; }
    bool IsPageHidden() const { return mbHidden; }
    // How often the meters were laid out (a test reads whether a status
    // re-laid them).
    int LayoutCount() const { return miLayoutCount; }

signals:
    void sigVidInputSelect(VideoInputIndices_e input);
    void sigGetDolbyDetectInfo(bool get);
    void sigExitingDolby();

public slots:
    void sltPresetRecalled(const PresetRecall_s* recall);
    void sltSourceRecalled(const PresetRecall_s* recall);
    void sltSetChanConfig(uint8_t count, DisplaySlotConfig_t* slotSet);
    void sltPullMeterData(MeterData_s* levels);
    void sltRightBottomRotEncEvt(RotaryEncEvent_t* event);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* event);
    void sltMpegScanStopped(const char* text);
    void sltSetSoloCluster(const char* name);
    void sltSetSoloChannel(int id);
    void sltPublishMute(uint8_t* mutes);
    void sltSetMuteClusters(uint8_t count, DisplaySlotConfig_t* slotSet);
    void sltSetDecoderData(DecoderStatus_t* status);
    void sltSetShowNotification(Notification_s* notification);
    void sltHideNotifMsg();
    void sltSetSDIStatus(const char* text);
    void sltPublishChannelRoute(int meter, AudioSpeakerType_e type, uint8_t* routes, bool publish);
    void sltUpdateSoloChannel(int column, bool solo);
    void sltUpdateSoloCluster(int id, bool solo);
    void sltUpdateClusterMute(int id, bool muted);
    void sltSetVolume(int percent, int value);
    void sltSetBalance(int left, int right);
    void sltSetBalanceValueOnly(int left, int right);
    void sltSetMeterScale(ScaleInfo_t* info);
    void sltDolbyZoomPair(uint32_t pair);
    void sltDolbyDetectInfo(uint8_t* states);
    void sltSetDolbyStreamType(const char* text);
    void sltSetDolbyDecoderMode(DolbyDecoderSettings_s* settings);
    void sltSetDolbyLoudnessData(dlb_pwk_m_loud_meter_callback_data* meter);
    void sltSetDolbyData(DolbyMetaData_s* record);
    void sltHideLoudnessReset();
    void sltSetDolbyED2Data(dlb_pwk_pa_status* status);
    void sltApplyDZMeters(bool apply);
    void sltExitToMainMenu();
    // The selection step: 1 when done or nothing to select, 0 for an empty list.
    int sltSetCurrentCodecPrgPres();
    void sltExitFromDolby();
    void sltPresetIsDolby(bool dolby);
    void sltExitToDolbyMetaInfo();
    void sltExitToDolbyGrid();
    void sltCancelExit();
    void sltShowLblPresets();
    void sltLoudWidgetEvent(QEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the meters do with a tap and a hold (mTouch).
    void TapMeter(const QPoint& position);
    void HoldMeter(const QPoint& position);
    // The selection lists the program label and the selection step use.
    enum class ActiveList { None, Programs, Presentations };

    void BuildWidgets();
    void ConnectMeter();
    void ShowSlots(const DisplaySlotConfig_t* slotSet, int count);
    void RequestRepaint();
    void SetLblCurrCodecDetails();
    void SetSourceMode(int mode);
    void ShowSourceText(const QString& text);
    void RebuildProgramList(int count);
    QMap<int, QString> SelectionOf(const DecoderStatus_t& status) const;
    QMap<int, QString>* ActiveMap();
    int* ActiveIndexPtr();
    int* ActiveCountPtr();
    void EmptyLists();
    void PublishSwitch(const char* appName, bool show);
    // The notification leaves the header (a volume or balance takes it).
    void HideNotification();

    // Widgets (children).
    cLabelStyled* mpSourceLabel = nullptr;
    cLabelStyled* mpProgramLabel = nullptr;
    cLabelStyled* mpLoudnessResetLabel = nullptr;
    cLabelStyled* mpNotificationLabel = nullptr;
    VolumeSlider* mpVolume = nullptr;
    BalanceSlider* mpBalance = nullptr;
    cButtonStyled* mpMetadataButton = nullptr;
    cButtonStyled* mpMenuButton = nullptr;
    cAudioMeter* mpMeter = nullptr;

    // Selection.
    QMap<int, QString> mProgramList;
    int miProgramIndex = 0;
    int miProgramCount = 0;
    int miProgramFromMetadata = 0;
    QMap<int, QString> mPresentationList;
    int miPresentationIndex = 0;
    int miPresentationCount = 0;
    int miPresentationFromMetadata = 0;
    ActiveList mActive = ActiveList::None;

    int miZoomPair = 0;
    bool mbPresentationMode = false;
    bool mbStatusIgnored = false;
    bool mbDownmixMuted = false;
    bool mbHaveMetadata = false;
    DolbyMetaData_s mLastMetadata{};
    int miSpeakerLayout = SPEAKER_CONFIG_OTHER;
    const DisplaySlotConfig_t* mpCurrentSlots = nullptr;
    DisplaySlotConfig_t mShownSlots[kSpeakerLayoutSlots] = {};
    int miDecoderStatusColour = 3;
    int miSourceMode = DOLBY_MODE;
    QString mSourceName = QStringLiteral("Unknown");
    QString mSdiText;
    QString mDolbyText = QStringLiteral("Waiting");
    bool mbRepaintNeeded = true;
    bool mbHidden = true;
    bool mbDolbyMode = true;
    std::optional<DolbyLayoutKey_t> mShownDecoderLayout; // none while another layout is shown
    int miLayoutCount = 0;

    cTapHoldGesture mTouch{kHoldMs, [this](const QPoint& p) { TapMeter(p); },
                           [this](const QPoint& p) { HoldMeter(p); }};
    QTimer mNotificationTimer;
    QTimer mSliderTimer;
    QTimer mLoudnessResetTimer;

    cJsonPublishAppMsgs* mpMutePublisher = nullptr;
    cJsonPublishFpAppSettings* mpPeerPublisher = nullptr;
    cJsonPublishDolbyControl* mpDolbyControl = nullptr;
    cDolbyDecoderSettingsHelper* mpLayouts = nullptr;
    cDolbyClusterHelper* mpClusters = nullptr;
};
