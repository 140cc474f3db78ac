/*
 * Shows the meter bank of one display and turns touches, encoder events and the meter widget's
 * signals into published requests. A channel configuration is copied into mConfig, a slot range is
 * chosen from it and handed to the widget; levels then go straight to the widget, which paints
 * through the page's own paint event. The publishers exist only after SetPublisher, so reports
 * from the widget before that are not sent. The source label is shared: gain, speaker and encoder
 * texts borrow it, and ShowLabelText puts mSourceText back. Timers end the loudness mode, the
 * slider display and the borrowed encoder text.
 */
#include "PageAudioMeter.h"

#include "FpConnect.h"

#include "JsonPublishPeerMeters.h"

#include "DolbyDecoderSettings.h"
#include "FpConsole.h"
#include "JsonParseHwmMessages.h"
#include "JsonParseNotifMessages.h"
#include "JsonParseWebRecall.h"
#include "JsonPublishAppMsgs.h"
#include "JsonPublishDolbyZoom.h"
#include "JsonPublishFpAppSettings.h"
#include "LoudnessRecords.h"
#include "MeterData.h"
#include "MeterSplit.h"
#include "MqLoudnessDocuments.h"
#include "MqNames.h"
#include "MqPreset.h"
#include "ScaleInfo.h"
#include "SingletonGlobal.h"
#include "UnitRecords.h"
#include "images/FpImages.h"
#include "meters/AudioMeter.h"
#include "meters/SpeakerType.h"
#include "style/ButtonStyle.h"
#include "style/FpCommon.h"
#include "widgets/BalanceSlider.h"
#include "widgets/ButtonMain.h"
#include "widgets/FontFit.h"
#include "widgets/TextFit.h"
#include "widgets/VolumeSlider.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace barview {

namespace {

constexpr int kMeterAreaWidth = 320;
constexpr int kLeft = cSingletonGlobal::DISPLAY_LEFT;
constexpr int kRight = cSingletonGlobal::DISPLAY_RIGHT;
// The program's number in cSingletonGlobal: with it the unit settings'
// eight-meter mode does not apply to the meter displays.
constexpr int kMeterProgramNumber = 5;
constexpr int kNoSpeakerAssignment = AST_SPEAKER_INVALID;

QString GainText(int gainDb)
{
    return QStringLiteral("Channel Gain  %1 dB").arg(gainDb);
}

// The speaker name of a value, or an empty text when it has none.
QString SpeakerName(int value)
{
    const char* name = GetSpeakerNameFromSpeakerType(static_cast<AudioSpeakerType_e>(value));
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

// Text longer than the field is cut to size - 1 characters and still ends in a zero. Passing it
// through "%s" keeps any percent sign in it from being read as a format.
void CopyText(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from);
}

} // namespace

cPageAudioMeter::cPageAudioMeter(QWidget* parent)
    : cPageBase(parent)
{
    const cSingletonGlobal* global = cSingletonGlobal::GetInstance(QString(), 0);
    // The display number must be known before BuildWidgets and ApplyDefaultConfiguration, since
    // both ask IsLeft or IsRight which label and buttons to show.
    miDisplay = global->GetDisplay();
    miNumber = global->GetValue();

    setGeometry(0, 0, 320, 240);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black));
    setPalette(pal);
    setAutoFillBackground(true);

    // Starting one of these timers again while it runs begins its interval anew, so a timeout
    // comes only after the last event of a series, and then once.
    mLoudnessTimer.setSingleShot(true);
    mLabelTimer.setSingleShot(true);
    mSourceModeTimer.setSingleShot(true);

    BuildWidgets();
    mpMeter->SetLoudnessMode(true);
    mpMeter->SetLoudnessCluster(1);
    // Runs before ConnectAll, so signals the widget may raise while it is set up reach no slot of
    // this page. It also switches the loudness mode set just above off again, through SetLoudness.
    ApplyDefaultConfiguration();
    mSourceText = QStringLiteral("No Source or Presets");
    miLabelMode = LABEL_SOURCE;
    ShowLabelText();
    ConnectAll();
    emit sigSubscribeMeterData();
}

cPageAudioMeter::~cPageAudioMeter() = default;

bool cPageAudioMeter::IsLeft() const
{
    // A display number that is neither left nor right makes both tests false. Hence !IsRight() is
    // not the same as IsLeft(): such a display shows the source label but also reacts to volume
    // changes.
    return miDisplay == kLeft;
}

bool cPageAudioMeter::IsRight() const
{
    return miDisplay == kRight;
}

void cPageAudioMeter::BuildWidgets()
{
    // The meter bank lies under the labels; the page paints it and takes
    // its touches.
    mpMeter = new cAudioMeter(this);
    mpMeter->setGeometry(0, 0, 320, 240);
    // The widget covers the whole page and would be offered each press first. With this attribute
    // the presses go to the page, where event() feeds them to mTouch.
    mpMeter->setAttribute(Qt::WA_TransparentForMouseEvents);
    mpMeter->SetMeterAreaWidth(kMeterAreaWidth);

    mpSourceLabel = new QLabel(this);
    mpSourceLabel->setGeometry(211, 0, 138, 25);
    SetFontPoints(mpSourceLabel, kFontPoints);
    mpSourceLabel->setAlignment(Qt::AlignCenter);
    mpSourceLabel->setStyleSheet(cButtonStyle::Get(QStringLiteral("PinkRedSm")));

    mpLoudnessButton = new cButtonMain(this);
    mpLoudnessButton->setText(QString());
    mpLoudnessButton->setGeometry(185, 1, 132, 25);
    SetFontPoints(mpLoudnessButton, kFontPoints);
    mpLoudnessButton->setCheckable(true);
    mpLoudnessButton->setStyleSheet(cButtonStyle::Get(QStringLiteral("OrangeGreen")));
    // The second button continues the first downwards, y 1 to 25 and then 26 to 50, and is wired
    // to the same slot. The touch target is thereby about twice as tall as the visible text needs.
    mpLoudnessButton2 = new cButtonMain(this);
    mpLoudnessButton2->setText(QString());
    mpLoudnessButton2->setGeometry(185, 26, 135, 25);
    mpLoudnessButton2->setCheckable(true);
    mpLoudnessButton2->setStyleSheet(cButtonStyle::Get(QStringLiteral("Transparent")));

    if (IsLeft()) {
        // Centres the label on the 320 pixel page: 71 + 178 leaves 71 on the other side. On the
        // right display the loudness buttons take the upper right corner instead.
        mpSourceLabel->setGeometry(71, 0, 178, 25);
        mpSourceLabel->show();
    } else if (IsRight()) {
        mpSourceLabel->hide();
    }
    mpLoudnessButton->setVisible(IsRight());
    mpLoudnessButton2->setVisible(IsRight());

    const QColor sliderColour(255, 204, 204);
    // Volume and balance sliders share one place, as do the mute and headphone icons below.
    // Whoever shows one of a pair has to hide the other.
    mpVolume = new VolumeSlider(QPoint(15, 3), QSize(134, 25), sliderColour, true, this);
    mpVolume->hide();
    mpBalance = new BalanceSlider(QPoint(15, 3), QSize(134, 25), sliderColour, true, this);
    mpBalance->hide();

    mpMuteIcon = new QLabel(this);
    mpMuteIcon->setGeometry(152, 5, 28, 28);
    mpMuteIcon->setPixmap(QPixmap(FpImagePath("VolumeMute.png")));
    mpMuteIcon->hide();
    mpHeadphoneIcon = new QLabel(this);
    mpHeadphoneIcon->setGeometry(152, 5, 28, 28);
    mpHeadphoneIcon->setPixmap(QPixmap(FpImagePath("headphones.png")));
    mpHeadphoneIcon->hide();
}

void cPageAudioMeter::ConnectAll()
{
    // One flag is handed through all the connections and looked at once at the end. A failure is
    // logged and the page carries on.
    bool ok = true;
    FpConnectDirect(ok, &mLoudnessTimer, &QTimer::timeout, this, &cPageAudioMeter::sltResetLoudness);
    FpConnectDirect(ok, &mLabelTimer, &QTimer::timeout, this, &cPageAudioMeter::sltShowLblPresets);
    FpConnectDirect(ok, &mSourceModeTimer, &QTimer::timeout, this, &cPageAudioMeter::sltSetCurSrcMode);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigSetPublishMute, this, &cPageAudioMeter::sltPublishMute);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigUpdateClusterSolo, this, &cPageAudioMeter::sltPublishSoloCluster);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigUpdateChannelSolo, this, &cPageAudioMeter::sltPublishSoloChannel);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigUpdateLoudnessCluster, this,
                    &cPageAudioMeter::sltPublishLoudnessCluster);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigPublishChannelRouteInfo, this,
                    &cPageAudioMeter::sltPublishChannelRoute);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigPublishVolumeGain, this,
                    &cPageAudioMeter::sltPublishChannelGainValue);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigUpdateVolumeGainFlag, this,
                    &cPageAudioMeter::sltPublishChannelGainFlag);
    FpConnectDirect(ok, mpMeter, &cAudioMeter::sigSetDolbyZoomPair, this, &cPageAudioMeter::sltDolbyZoomPair);
    FpConnectDirect(ok, mpLoudnessButton, &QPushButton::clicked, this, &cPageAudioMeter::sltPublishLoudnessMode);
    FpConnectDirect(ok, mpLoudnessButton2, &QPushButton::clicked, this, &cPageAudioMeter::sltPublishLoudnessMode);
    if (!ok)
        FpZevError("One or more meter connections failed.");
}

void cPageAudioMeter::SetPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageAudioMeter::SetPublisher");
    // The four publishers are created together on the first call, so this one null test stands for
    // all of them. Later calls only replace the socket pointer they use.
    if (mpAppMsgs == nullptr) {
        mpAppMsgs = new cJsonPublishAppMsgs(this);
        mpAppSettings = new cJsonPublishFpAppSettings(this);
        mpPeerMeters = new cJsonPublishPeerMeters(this);
        mpDolbyZoom = new cJsonPublishDolbyZoom(this);
    }
    mpAppMsgs->pPubSock = publisher;
    mpAppSettings->pPub = publisher;
    mpPeerMeters->pPub = publisher;
    mpDolbyZoom->pPub = publisher;
}

// Slot n (1..16): meter n in "Pair k", k = (n + 1) / 2, odd slots "Left",
// even slots "Right".
void cPageAudioMeter::ApplyDefaultConfiguration()
{
    DisplaySlotConfig_t defaults[cJsonParseMetersInfo::kSlots] = {};
    for (int n = 1; n <= cJsonParseMetersInfo::kSlots; ++n) {
        DisplaySlotConfig_t& slot = defaults[n - 1];
        // Integer division pairs the slots: slot 5 gives (5 + 1) / 2 = 3 and slot 6 gives 7 / 2 =
        // 3, so both are in "Pair 3", left and right.
        const int pair = (n + 1) / 2;
        slot.MuteOnRecall = true;
        slot.DisplayNumber = uint8_t(n);
        CopyText(slot.ClusterName, sizeof slot.ClusterName, ("Pair " + std::to_string(pair)).c_str());
        slot.ClusterId = uint8_t(pair);
        CopyText(slot.ChanRoute, sizeof slot.ChanRoute, n % 2 == 1 ? "Left" : "Right");
        slot.ChannelNumber = uint8_t(n);
        slot.PhaseShow = false;
        slot.VolumeDb = 0;
    }
    sltSetChanConfig(cJsonParseMetersInfo::kSlots, defaults, false);
}

// ---------------------------------------------------------------------------
// Channel configuration and meter data

void cPageAudioMeter::sltSetChanConfig(uint8_t count, DisplaySlotConfig_t* configs, bool)
{
    if (configs == nullptr) {
        FpZevError("\n pChanConfigsTemp is NULL");
        return;
    }
    // The count is cut to 16 before the copy, so the caller's array must hold at least the smaller
    // of count and 16 entries. The caller may release it afterwards, because the page works on
    // mConfig. A count of 0 copies nothing but still counts as having a configuration.
    muChannelCount = UsableCount(count);
    std::copy(configs, configs + muChannelCount, mConfig);
    mbHaveConfig = true;
    // Solo and loudness do not outlive the old configuration: the solo flag falls here, loudness
    // falls in SetLoudness below, which also publishes the change.
    mbChannelSoloActive = false;
    mpLoudnessButton->hide();
    mpLoudnessButton2->hide();
    mpMeter->SetMeterAreaWidth(kMeterAreaWidth);
    // sltDolbyZoomPair hides the label and both buttons when it leaves the page; a new
    // configuration brings back those this display uses.
    if (IsRight()) {
        mpLoudnessButton->show();
        mpLoudnessButton2->show();
    } else {
        mpSourceLabel->show();
    }
    const SlotRange_s range = SplitForDisplay(miDisplay, muChannelCount);
    // The end of the range is passed before its start, together with the whole copy. With 12
    // channels the left display passes 8 and 0, the right one 12 and 8; with 6 channels the right
    // one passes 8 and 8, an empty range.
    mpMeter->SetChanConfig(range.last, mConfig, range.first, muChannelCount);
    SetLoudness(false, true);
    mpMeter->AdjustChannelClusterWidth();
    Redraw();
}

void cPageAudioMeter::sltSetSourceMeterSetNum(int meterSet, bool apply)
{
    // Only meter set 1 selects the second eight slots; any other number means the first. The
    // offset has no effect while 16 meters are to be shown, since RebuildRange then takes all
    // slots.
    miMeterSetOffset = meterSet == 1 ? kHalf : 0;
    if (apply && mbHaveConfig)
        RebuildMeters();
}

void cPageAudioMeter::sltSetNumMeters(int count)
{
    miMetersToShow = count;
    // Going back to offset 0 makes a change of meter count start at the first slot: with 12
    // channels, 8 meters show slots 0..7 and 16 meters show all 12. The count is kept even when
    // there is no configuration to rebuild from yet.
    miMeterSetOffset = 0;
    if (!mbHaveConfig) {
        FpZevError("\n pChanConfigsTemp is NULL");
        return;
    }
    RebuildMeters();
}

// Chooses slots anew from the copy in mConfig, without waiting for another configuration message.
// Callers must have checked mbHaveConfig. With 12 channels, 8 meters to show and offset 8 the
// range is 8..12, four meters.
void cPageAudioMeter::RebuildMeters()
{
    mpMeter->SetMeterAreaWidth(kMeterAreaWidth);
    const SlotRange_s range = RebuildRange(muChannelCount, miMetersToShow, miMeterSetOffset);
    mpMeter->SetChanConfig(range.last, mConfig, range.first, muChannelCount);
    mpMeter->SetLoudnessMode(false);
    mpMeter->AdjustChannelClusterWidth();
    Redraw();
}

void cPageAudioMeter::sltSetUnitSettings(UnitSettings_s* settings, uint)
{
    // Only records the choice; the meters on screen stay until a rebuild is asked for, for
    // instance by sltSetSourceMeterSetNum with apply set. Null settings count as sixteen meters.
    miMeterSetOffset = 0;
    if (miNumber == kMeterProgramNumber || settings == nullptr)
        miMetersToShow = kMaxSlots;
    else
        miMetersToShow = settings->EightMetersMode != 0 ? kHalf : kMaxSlots;
}

void cPageAudioMeter::sltPullMeterData(MeterData_s* levels)
{
    // Levels that arrive while the page is hidden are dropped, not stored. After showEvent the
    // bars move again with the next message.
    if (mbHidden || levels == nullptr)
        return;
    // Levels that leave every shown bar where it stands need no repaint.
    if (mpMeter->SetMeterData(levels))
        Redraw();
}

void cPageAudioMeter::sltSetMeterScale(ScaleInfo_t* scale)
{
    if (scale == nullptr)
        return;
    // The name field may be filled to its last byte with no terminating zero. The copy is one byte
    // longer and starts zeroed, so it always ends properly.
    char name[sizeof scale->Scale + 1] = {};
    std::memcpy(name, scale->Scale, sizeof scale->Scale);
    mpMeter->ChangeColorBouandary(scale->RedBouandry, scale->YellowBouandry, GeteMeterScaleFromName(name));
    Redraw();
}

void cPageAudioMeter::sltDolbyDetectInfo(uint8_t* codes)
{
    if (codes == nullptr)
        return;
    mpMeter->SetDolbyDetectInfo(codes, 0);
    Redraw();
}

// ---------------------------------------------------------------------------
// Source label

void cPageAudioMeter::ShowLabelText()
{
    // With no source text the label keeps whatever it shows, rather than going blank.
    if (mSourceText.isEmpty())
        return;
    KeepFitted(mpSourceLabel, mSourceText);
}

void cPageAudioMeter::ShowFittedOnLeft(const QString& text)
{
    // The borrowed text is not written to mSourceText, which is what lets ShowLabelText bring the
    // source name back later.
    if (IsLeft())
        KeepFitted(mpSourceLabel, text);
}

void cPageAudioMeter::sltSourceRecalled(const PresetRecall_s* recall)
{
    if (recall == nullptr)
        return;
    // The label may have been hidden by a slider or by the Dolby zoom, so it is shown again before
    // the text changes. On the right display it stays hidden behind the loudness buttons' place.
    if (!IsRight())
        mpSourceLabel->show();
    sltPresetRecalled(recall);
}

void cPageAudioMeter::sltPresetRecalled(const PresetRecall_s* recall)
{
    if (recall == nullptr)
        return;
    // The length is limited to the field because the name may fill it without a zero. An empty
    // name clears mSourceText, yet the old text stays on the label, as ShowLabelText skips empty
    // texts.
    mSourceText = QString::fromUtf8(recall->Preset, int(strnlen(recall->Preset, sizeof recall->Preset)));
    miLabelMode = LABEL_SOURCE;
    ShowLabelText();
}

void cPageAudioMeter::sltSetParamRotarySourceName(const char* name)
{
    if (name == nullptr)
        return;
    miLabelMode = LABEL_ROTARY_NAME;
    const QString text = QString::fromUtf8(name);
    if (!text.isEmpty()) {
        KeepFitted(mpSourceLabel, text);
    }
    // The name is shown for a while only: sltSetCurSrcMode puts the source text back kSourceModeMs
    // after the last name. An empty name leaves the label alone but still starts the timer.
    mSourceModeTimer.start(kSourceModeMs);
}

void cPageAudioMeter::sltSetCurSrcMode()
{
    mSourceModeTimer.stop();
    ShowLabelText();
}

void cPageAudioMeter::sltSetSDIStatus(const char* status)
{
    if (mbHidden || status == nullptr)
        return;
    mSdiText = QString::fromUtf8(status);
}

// ---------------------------------------------------------------------------
// Volume, balance, headphones

void cPageAudioMeter::sltSetVolume(int percent, int value)
{
    if (IsLeft())
        return;
    mpSourceLabel->hide();
    mpBalance->hide();
    mpVolume->show();
    // The percentage moves the slider, while the value is the number printed and also decides
    // about the icons below.
    mpVolume->SetVolume(float(percent));
    mpVolume->SetVolumeLabel(float(value));
    // Each further change restarts the wait, so the slider stays up while the knob is turned and
    // goes kLabelBackMs after the last change.
    mLabelTimer.start(kLabelBackMs);
    if (value == 0) {
        mpMuteIcon->show();
        mpHeadphoneIcon->hide();
        return;
    }
    mpMuteIcon->hide();
    // A negative value shows neither icon: it is not 0, so the mute icon goes, and it is below 1,
    // so the headphone icon stays away.
    mpHeadphoneIcon->setVisible(value >= 1 && !mbSpeakerMuted && mbHeadphonePlugged);
}

void cPageAudioMeter::sltSetBalance(int left, int right)
{
    if (IsLeft())
        return;
    mpSourceLabel->hide();
    mpBalance->show();
    mpBalance->SetBalance(float(left), float(right));
    mpVolume->hide();
    mLabelTimer.start(kLabelBackMs);
}

void cPageAudioMeter::sltShowLblPresets()
{
    mLabelTimer.stop();
    ShowVolBaLbl(false);
    mpVolume->hide();
    mpBalance->hide();
    if (!IsRight())
        mpSourceLabel->show();
}

void cPageAudioMeter::sltHeadphonePlugStatus(HwHeadPhoneStatus_t* status)
{
    if (status == nullptr)
        return;
    mbHeadphonePlugged = status->IsHeadPhonePlugged != 0;
    mbSpeakerMuted = status->SpeakerMute != 0;
    // The volume is read back from the slider, because sltSetVolume keeps no copy of it. Both
    // icons share one place, so the mute icon must go before the headphone icon comes; in the
    // other branch the mute icon stays as the last volume change left it.
    if (!mbSpeakerMuted && mpVolume->GetVolume() > 0 && mbHeadphonePlugged) {
        mpMuteIcon->hide();
        mpHeadphoneIcon->show();
    } else {
        mpHeadphoneIcon->hide();
    }
}

// ---------------------------------------------------------------------------
// Touch and encoders

bool cPageAudioMeter::event(QEvent* e)
{
    // A press on the page prolongs the loudness mode and is still passed on as a touch. Presses
    // taken by the loudness buttons need no help here, since their slot starts the timer itself.
    if (e->type() == QEvent::MouseButtonPress && mbLoudnessMode)
        mLoudnessTimer.start(miLoudnessResetMs);
    // mTouch is offered each event first; the base class handles only those it does not use up.
    return mTouch.Feed(e) || cPageBase::event(e);
}

void cPageAudioMeter::TapMeter(const QPoint& position)
{
    // The widget works out what was hit. A result other than 0 is taken as a change that needs
    // repainting.
    if (mpMeter->ProcessMeterTouch(position, TOUCH_EVENT_TAP) != 0)
        Redraw();
}

void cPageAudioMeter::HoldMeter(const QPoint& position)
{
    if (mpMeter->ProcessMeterTouch(position, TOUCH_EVENT_HOLD) != 0)
        update();
}

void cPageAudioMeter::sltRightBottomRotEncEvt(RotaryEncEvent_t* event)
{
    if (event == nullptr || mbHidden || !isVisible())
        return;
    // Without a turn, only a press counts; a release or a hold ends here.
    if (event->CountChange == 0 && event->SwitchChange != mqencoder::kSwitchPressed)
        return;
    // In loudness mode the knob only prolongs the mode, and the meters do not see the turn.
    if (mbLoudnessMode) {
        mLoudnessTimer.start(miLoudnessResetMs);
        return;
    }
    if (mpMeter->ParseRotaryEvent(event->CountChange) != 0)
        Redraw();
}

void cPageAudioMeter::sltLeftBottomRotEncEvt(RotaryEncEvent_t* event)
{
    if (event == nullptr || mbHidden || !isVisible())
        return;
    // A hold is remembered so that the release ending it is not mistaken for a short push. Press
    // then release brings the source text back to the label; press, hold, release does not.
    if (event->SwitchChange == mqencoder::kSwitchHeld) {
        mbHoldSeen = true;
        return;
    }
    if (event->SwitchChange == mqencoder::kSwitchPressed && event->CountChange == 0) {
        mbPushSeen = true;
        // During a channel solo the press is not finished here: it goes on to the widget below as
        // an event with a count of 0.
        if (!mbChannelSoloActive)
            return;
    } else if (event->SwitchChange == mqencoder::kSwitchReleased && event->CountChange == 0) {
        if (mbHoldSeen) {
            mbHoldSeen = false;
        } else if (mbPushSeen) {
            mbPushSeen = false;
            if (!mbChannelSoloActive) {
                miLabelMode = LABEL_SOURCE;
                ShowLabelText();
            }
        }
        return;
    }
    if (!mbChannelSoloActive)
        return;
    if (mpMeter->ParseLeftBottomRotaryEvent(event->CountChange) != 0)
        Redraw();
}

// ---------------------------------------------------------------------------
// What the meter widget reports

void cPageAudioMeter::sltPublishMute(uint8_t* mutes)
{
    if (mpAppMsgs == nullptr || mutes == nullptr)
        return;
    // The array holds the mutes of the whole configuration, but a request names only this
    // display's part, so each display speaks for its own half.
    const SlotRange_s range = PublishRange(miDisplay, muChannelCount);
    mpAppMsgs->PublishMute(mutes, range.first, range.last);
}

void cPageAudioMeter::sltPublishSoloCluster(int cluster, bool soloed)
{
    if (IsLeft())
        ShowLabelText();
    if (mpPeerMeters != nullptr)
        mpPeerMeters->PublishSoloCluster(cluster, soloed);
}

void cPageAudioMeter::sltPublishSoloChannel(int channel, bool soloed)
{
    // Compares with the old flag, so it must come before the assignment below. The label is
    // restored only when a solo really ends, not on each report that nothing is soloed.
    if (!soloed && mbChannelSoloActive)
        ShowLabelText();
    mbChannelSoloActive = soloed;
    if (mpPeerMeters != nullptr)
        mpPeerMeters->PublishSoloChannel(channel, soloed);
}

void cPageAudioMeter::sltPublishLoudnessCluster(int cluster)
{
    if (mpAppMsgs != nullptr)
        mpAppMsgs->PublishLoundessClusterId(cluster);
    if (mpPeerMeters != nullptr)
        mpPeerMeters->PublishLoudnessClusterSelected(cluster);
}

void cPageAudioMeter::sltPublishChannelRoute(int meter, AudioSpeakerType_e assignment, uint8_t* routes, bool publish)
{
    // No assignment, or a value without a speaker name, leaves the label as it is. The routes are
    // published all the same.
    if (assignment != kNoSpeakerAssignment) {
        const QString name = SpeakerName(assignment);
        if (!name.isEmpty())
            ShowFittedOnLeft(name);
    }
    if (mpAppMsgs == nullptr || routes == nullptr)
        return;
    const SlotRange_s range = PublishRange(miDisplay, muChannelCount);
    mpAppMsgs->PublishSpeakerRoutes(routes, range.first, range.last, meter, assignment, publish);
}

void cPageAudioMeter::sltPublishChannelGainValue(int meter, int gainDb, int16_t* gains, bool publish)
{
    ShowFittedOnLeft(GainText(gainDb));
    if (mpAppMsgs == nullptr || gains == nullptr)
        return;
    // The left display sends its fixed first half, and only when asked to publish. The other
    // displays send each change and pass the publish flag along with it.
    if (IsLeft()) {
        if (publish)
            mpAppMsgs->PublishChannelGains(gains, 0, kHalf, meter, gainDb, true);
        return;
    }
    const SlotRange_s range = PublishRange(miDisplay, muChannelCount);
    mpAppMsgs->PublishChannelGains(gains, range.first, range.last, meter, gainDb, publish);
}

void cPageAudioMeter::ShowGainFlagLabel(bool flag, int value)
{
    // The flag gives the value its meaning: with true it is a gain, so -6 shows "Channel Gain  -6
    // dB"; with false it is a speaker type whose name is shown.
    if (flag)
        ShowFittedOnLeft(GainText(value));
    else if (value != kNoSpeakerAssignment)
        ShowFittedOnLeft(SpeakerName(value));
}

void cPageAudioMeter::sltPublishChannelGainFlag(bool flag, int value)
{
    if (IsLeft()) {
        // On the left display a speaker value without a name ends the matter here, before
        // publishing too; the other displays publish it regardless.
        if (!flag && value != kNoSpeakerAssignment && SpeakerName(value).isEmpty())
            return;
        ShowGainFlagLabel(flag, value);
    }
    if (mpAppMsgs != nullptr)
        mpAppMsgs->PublishChannelGainsFlag(flag, value);
}

void cPageAudioMeter::RaiseNotification(const char* text)
{
    Notification_s notification{};
    notification.Level = 30;
    CopyText(notification.Title, sizeof notification.Title, "Dolby Decoder");
    CopyText(notification.Msg, sizeof notification.Msg, text);
    // The signal carries the address of a local object. Receivers must copy what they want to keep
    // before the emit returns, and a queued connection would read it too late.
    emit sigSetShowNotification(&notification);
}

void cPageAudioMeter::sltDolbyZoomPair(int pair)
{
    if (mbHidden)
        return;
    // Pairs count from 1, and 16 slots make 8 of them. The checks that follow go from the module
    // being absent to its state, so a missing module is never reported as merely starting up.
    if (pair < 1 || pair > int(kHalf)) {
        FpZevError("Invalid Pair Id. %d \n", pair);
        return;
    }
    if (!mbDecoderPresent) {
        RaiseNotification("Dolby Decoder is not installed on this System. For support, please contact "
                          "the maker's service desk.");
        return;
    }
    if (miDecoderStatus == DECODER_WAITING || miDecoderStatus == DECODER_UNKNOWN) {
        RaiseNotification("Dolby decoder is currently getting operational and should be available soon.");
        return;
    }
    if (miDecoderStatus == DECODER_TIMEOUT) {
        RaiseNotification("Dolby decoder is currently unavailable. Kindly reboot the system and verify the "
                          "operation. For support, please contact the maker's service desk.");
        return;
    }
    // SetPublisher creates all publishers together, so this test covers mpPeerMeters below as
    // well.
    if (mpAppSettings == nullptr)
        return;
    mpSourceLabel->hide();
    mpLoudnessButton->hide();
    mpLoudnessButton2->hide();
    // The chosen pair is published before the two requests that switch programs, and the page is
    // left last.
    mpPeerMeters->PublishDolbyZoomPair(pair);
    mpAppSettings->PublishAppSwitch(mqnames::kAppCodecview, true, mqnames::kAppBarview);
    mpAppSettings->PublishAppSwitch(mqnames::kAppMetaview, true, mqnames::kAppBarview);
    emit sigExitToMainMenu();
}

// ---------------------------------------------------------------------------
// What the other display reports: applied, never published again

void cPageAudioMeter::sltUpdateSoloCluster(int cluster, bool soloed)
{
    mpMeter->UpdateClusterSolo(cluster, soloed);
    Redraw();
    ShowLabelText();
}

void cPageAudioMeter::sltUpdateSoloChannel(int channel, bool soloed)
{
    mpMeter->UpdateChannelSolo(channel, soloed);
    Redraw();
    if (!soloed && mbChannelSoloActive)
        ShowLabelText();
    mbChannelSoloActive = soloed;
}

void cPageAudioMeter::sltUpdateChGain(int16_t*, int, int16_t gainDb)
{
    ShowFittedOnLeft(GainText(gainDb));
}

void cPageAudioMeter::sltUpdateChannelRoute(uint8_t*, int, int assignment)
{
    if (assignment == kNoSpeakerAssignment)
        return;
    const QString name = SpeakerName(assignment);
    if (!name.isEmpty())
        ShowFittedOnLeft(name);
}

void cPageAudioMeter::sltUpdateChannelGainFlag(bool flag, int value)
{
    mpMeter->SetVolumeGainFlag(flag);
    if (IsLeft())
        ShowGainFlagLabel(flag, value);
}

// Takes over the mode without publishing or touching the buttons, so the two displays do not
// answer each other in circles. The reset timer is not started here, but a later press or knob
// turn on this page starts it.
void cPageAudioMeter::sltSetLoudnessMode(bool on)
{
    mbLoudnessMode = on;
    if (!on)
        mLoudnessTimer.stop();
    mpMeter->SetLoudnessMode(on);
    Redraw();
}

void cPageAudioMeter::sltUpdateLoudnessCluster(int cluster)
{
    // Cluster 0 is ignored here, while sltSetLoudnessCluster hands its number on unchecked.
    if (cluster == 0)
        return;
    mpMeter->UpdateLoudnessCluster(cluster);
    Redraw();
}

// ---------------------------------------------------------------------------
// Loudness

void cPageAudioMeter::sltSetLoudnessCluster(int cluster, bool)
{
    mpMeter->UpdateLoudnessCluster(cluster);
    Redraw();
}

void cPageAudioMeter::sltSetLoudnessConfig(LoudnessConfig_t* config)
{
    if (config == nullptr)
        return;
    const QString standard = QString::fromUtf8(config->LoudnessStandard,
                                               int(strnlen(config->LoudnessStandard, sizeof config->LoudnessStandard)));
    // The unit has to be settled before the window, because the label joins the two: "LUFS" and
    // "-ST" give "LUFS-ST". An unknown standard keeps the unit used so far.
    if (standard == QLatin1String(mqloudness::kStandardBs1770))
        mLoudnessUnit = QStringLiteral("LKFS");
    else if (standard == QLatin1String(mqloudness::kStandardR128Plus9) ||
             standard == QLatin1String(mqloudness::kStandardR128Plus18))
        mLoudnessUnit = QStringLiteral("LUFS");
    // Index 0 is the fallback, so a window name that matches none below makes sltSetLoudnessData
    // use the momentary reading.
    miLoudnessWindow = 0;
    const QString window =
        QString::fromUtf8(config->LoudnessWindow, int(strnlen(config->LoudnessWindow, sizeof config->LoudnessWindow)));
    if (window == QLatin1String(mqloudness::kWindowMomentary)) {
        miLoudnessWindow = 0;
        mLoudnessLabel = mLoudnessUnit + QStringLiteral("-M");
    } else if (window == QLatin1String(mqloudness::kWindowShortTerm)) {
        miLoudnessWindow = 1;
        mLoudnessLabel = mLoudnessUnit + QStringLiteral("-ST");
    } else if (window == QLatin1String(mqloudness::kWindowCustom)) {
        miLoudnessWindow = 2;
        mLoudnessLabel = mLoudnessUnit + QStringLiteral("-C");
    }
}

void cPageAudioMeter::sltSetLoudnessData(LoudnessRawData_t* loudness)
{
    if (mbHidden || loudness == nullptr)
        return;
    int16_t reading = loudness->Momentary;
    if (miLoudnessWindow == 1)
        reading = loudness->ShortTerm;
    else if (miLoudnessWindow == 2)
        reading = loudness->Integrated;
    // Readings arrive in tenths: -235 becomes -23.5. Dividing by 10.0 rather than 10 keeps the
    // decimal.
    const double value = reading / 10.0;
    const QString text = QStringLiteral("%1 : %2 ").arg(mLoudnessLabel).arg(value, 0, 'f', 1);
    // A long label with a low reading ("LKFS-M : -20.5") is wider than the
    // button at 16 points: smaller type rather than both ends cut off.
    ShowFitted(mpLoudnessButton, text);
}

void cPageAudioMeter::SetLoudness(bool on, bool publish)
{
    mbLoudnessMode = on;
    // Stopping the timer here prevents a late timeout from publishing the end of the mode a second
    // time.
    if (!on)
        mLoudnessTimer.stop();
    // A click has already toggled the button that was pressed, but not its partner. Setting both
    // keeps them in step with the mode, and setChecked raises no clicked signal that would lead
    // back here.
    mpLoudnessButton->setChecked(on);
    mpLoudnessButton2->setChecked(on);
    mpMeter->SetLoudnessMode(on);
    if (publish && mpPeerMeters != nullptr)
        mpPeerMeters->PublishLoudnessActivate(on);
}

void cPageAudioMeter::sltPublishLoudnessMode()
{
    // Must come before SetLoudness: when the click switches the mode off, SetLoudness stops the
    // timer again. Started afterwards, it would run on with the mode already off.
    mLoudnessTimer.start(miLoudnessResetMs);
    SetLoudness(!mbLoudnessMode, true);
    Redraw();
}

void cPageAudioMeter::sltResetLoudness()
{
    SetLoudness(false, true);
    Redraw();
}

// ---------------------------------------------------------------------------
// Relays and Dolby settings

void cPageAudioMeter::sltSendPeerAppMsgs(const char* topic, const char* payload)
{
    if (topic == nullptr || payload == nullptr || mpAppMsgs == nullptr)
        return;
    mpAppMsgs->PublishPeerMsgs(topic, payload);
}

void cPageAudioMeter::sltSendDolbyControlMessages(const char* topic, const char* payload)
{
    if (topic == nullptr || payload == nullptr || mpDolbyZoom == nullptr)
        return;
    mpDolbyZoom->PublishPeerMsgs(topic, payload);
}

void cPageAudioMeter::sltSetDolbyDecoderSettings(DolbyDecoderSettings_s* settings)
{
    if (settings == nullptr)
        return;
    mbDecoderPresent = settings->IsDDModulePresent;
    // A status text that matches none below stays unknown, which sltDolbyZoomPair treats like
    // waiting. The icon then keeps its last colour.
    miDecoderStatus = DECODER_UNKNOWN;
    const QString status =
        QString::fromUtf8(settings->DDModStatus, int(strnlen(settings->DDModStatus, sizeof settings->DDModStatus)));
    if (status == QLatin1String(mqpreset::kDecModuleWaiting)) {
        miDecoderStatus = DECODER_WAITING;
        mpMeter->SetDolbyIconColor(QStringLiteral("YellowAmp"));
    } else if (status == QLatin1String(mqpreset::kDecModuleTimeout)) {
        miDecoderStatus = DECODER_TIMEOUT;
        mpMeter->SetDolbyIconColor(QStringLiteral("Brown"));
    } else if (status == QLatin1String(mqpreset::kDecModuleOkay)) {
        miDecoderStatus = DECODER_OKAY;
        mpMeter->SetDolbyIconColor(QStringLiteral("Red"));
    }
    mpSourceLabel->setStyleSheet(cButtonStyle::Get(QStringLiteral("PinkRedSm")));
}

void cPageAudioMeter::sltShowVideo(bool)
{
    if (mpAppMsgs != nullptr)
        mpAppMsgs->PublishSwitchVideo(false);
}

void cPageAudioMeter::sltSetShowNotification(Notification_s*) {}

// ---------------------------------------------------------------------------
// Painting and visibility

void cPageAudioMeter::Redraw()
{
    // Qt gathers update requests until control returns to the event loop, so several calls in one
    // handler cost a single repaint.
    update();
}

// Qt keeps no picture of a widget between paint events: the meters are
// painted on every paint event.
void cPageAudioMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(0, 0, 320, 240, Qt::black);
    mpMeter->UpdateDisplayContent(&painter);
}

void cPageAudioMeter::showEvent(QShowEvent* e)
{
    cPageBase::showEvent(e);
    // Cleared before the signal goes out, so levels delivered at once in answer to it are not
    // dropped by sltPullMeterData.
    mbHidden = false;
    emit sigSubscribeMeterData();
}

void cPageAudioMeter::hideEvent(QHideEvent* e)
{
    cPageBase::hideEvent(e);
    mbHidden = true;
    // The release of a touch begun before hiding may never reach the page, so the unfinished touch
    // is given up. The timers are not stopped: a loudness timeout still ends the mode and
    // publishes that while the page is hidden.
    mTouch.Cancel();
}

} // namespace barview
