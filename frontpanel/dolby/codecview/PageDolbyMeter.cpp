/*
 * Turns decoder, metadata, encoder and touch input into meter layouts, labels and published
 * control messages for one 320 by 240 page. Each new meter layout passes through ShowSlots, while
 * the program and presentation lists share mActive, which decides the list that the label shows
 * and the selection step moves through. The source label, volume slider, balance slider and
 * notification share the top of the page, and two timers bring the source label back. Changes to
 * the meters ask for a paint through RequestRepaint, and paintEvent then draws the meters into the
 * page's own painter. Messages are dropped silently until the matching Init publisher method has
 * been called, so those calls belong before the first input.
 */
#include "PageDolbyMeter.h"

#include "DolbyText.h"

#include "FpConnect.h"
#include "FpConsole.h"
#include "JsonPublishAppMsgs.h"
#include "JsonPublishDolbyControl.h"
#include "JsonPublishFpAppSettings.h"
#include "JsonParseNotifMessages.h"
#include "MqPreset.h"
#include "meters/AudioMeter.h"
#include "style/ButtonStyle.h"
#include "style/FpCommon.h"
#include "widgets/BalanceSlider.h"
#include "widgets/ButtonStyled.h"
#include "widgets/FontFit.h"
#include "widgets/TextFit.h"
#include "widgets/LabelStyled.h"
#include "widgets/VolumeSlider.h"
#include "MqNames.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kPageFontPoints = 15;
// The source label's and the sliders' place, and the programme label's
// under the meters (below the mute frames' bottom edge and its pen).
constexpr QRect kTopLine(93, 8, 134, 25);
// Rows 223 to 239, the last 17 of the 240-row screen. BuildWidgets derives the lower limit for
// meter names from this rectangle, so moving it moves that limit too.
constexpr QRect kProgramLabel(6, 223, 308, 17);
// Program entries kept from a metadata record: a Dolby E stream carries at
// most eight programs, and the count comes from outside.
constexpr int kMaxProgramEntries = 255;

cLabelStyled* MakeLabel(QWidget* parent, const QRect& geometry, const char* style, int points, const QString& text)
{
    auto* label = new cLabelStyled(parent);
    label->setGeometry(geometry);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    SetFontPoints(label, points);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    return label;
}

// Returns the button hidden. Text, style and font are set before adjustSize so that the size is
// worked out from them, and the minimum keeps even a short text such as "Menu" at 120 by 30.
cButtonStyled* MakeButton(QWidget* parent, const QString& text, const QPoint& position)
{
    auto* button = new cButtonStyled(parent);
    button->setText(text);
    button->setStyleSheet(cButtonStyle::Get(QStringLiteral("GreenWhiteGreen")));
    SetFontPoints(button, 16);
    button->setMinimumSize(120, 30);
    button->move(position);
    button->adjustSize();
    button->hide();
    return button;
}

} // namespace

cPageDolbyMeter::cPageDolbyMeter(QWidget* parent)
    : cPageBase(parent)
    , mpLayouts(new cDolbyDecoderSettingsHelper(this))
    , mpClusters(new cDolbyClusterHelper(this))
{
    // paintEvent fills the whole page black itself, so Qt need not fill the background first.
    setAutoFillBackground(false);
    BuildWidgets();
    mNotificationTimer.setInterval(kNotificationMs);
    mSliderTimer.setInterval(kSliderMs);
    // Must follow BuildWidgets, because the connections use the meter and the buttons created
    // there.
    ConnectMeter();
}

// The widgets are children of the page, so Qt deletes them with it.
cPageDolbyMeter::~cPageDolbyMeter() = default;

// Siblings stack in the order they are created, so the meter has to come first for the labels,
// sliders and buttons to lie above it.
void cPageDolbyMeter::BuildWidgets()
{
    // The meter bank lies under the labels; touches reach the page itself.
    // The labels keep clear of what the meters paint: the source label and
    // the sliders stand above the header band, the programme label in the
    // rows under the clusters' frames, where no name reaches.
    mpMeter = new cAudioMeter(this);
    mpMeter->setGeometry(0, 0, 320, 240);
    mpMeter->setAttribute(Qt::WA_TransparentForMouseEvents);
    mpMeter->SetMeterAreaWidth(kMeterAreaWidth);
    // With the label's top at 223, the names must end at row 222.
    mpMeter->SetNamesBottom(kProgramLabel.top() - 1);

    mpSourceLabel = MakeLabel(this, kTopLine, "PinkRedSm", 16, mSourceName);
    mpProgramLabel = MakeLabel(this, kProgramLabel, "BlackGreenNoBorder", kPageFontPoints, QString());
    mpProgramLabel->hide();
    mpLoudnessResetLabel = MakeLabel(this, QRect(221, 62, 89, 40), "BlackRedNoBorder", kPageFontPoints,
                                     QStringLiteral("Resetting Loudness"));
    mpLoudnessResetLabel->setWordWrap(true);
    mpLoudnessResetLabel->hide();
    // A notification takes the header's whole width, within the screen, in
    // place of the source label for its time.
    mpNotificationLabel = MakeLabel(this, QRect(6, 10, 308, 30), "BlueSky", kPageFontPoints,
                                    QStringLiteral("No Message"));
    mpNotificationLabel->hide();

    const QColor sliderColour(255, 204, 204);
    mpVolume = new VolumeSlider(kTopLine.topLeft(), kTopLine.size(), sliderColour, true, this);
    mpVolume->hide();
    mpBalance = new BalanceSlider(kTopLine.topLeft(), kTopLine.size(), sliderColour, true, this);
    mpBalance->hide();

    mpMetadataButton = MakeButton(this, QStringLiteral("Dolby Metadata"), QPoint(5, 5));
    mpMenuButton = MakeButton(this, QStringLiteral("Menu"), QPoint(195, 5));
}

void cPageDolbyMeter::ConnectMeter()
{
    // Shared by all the calls below, so one failed connection is still reported after the others
    // have been tried.
    bool ok = true;
    FpConnect(ok, mpMeter, &cAudioMeter::sigSetPublishMute, this, &cPageDolbyMeter::sltPublishMute);
    FpConnect(ok, mpMeter, &cAudioMeter::sigPublishChannelRouteInfo, this, &cPageDolbyMeter::sltPublishChannelRoute);
    FpConnect(ok, mpMeter, &cAudioMeter::sigUpdateChannelSolo, this, &cPageDolbyMeter::sltUpdateSoloChannel);
    FpConnect(ok, mpMeter, &cAudioMeter::sigUpdateClusterSolo, this, &cPageDolbyMeter::sltUpdateSoloCluster);
    FpConnect(ok, mpMeter, &cAudioMeter::sigUpdateClusterMute, this, &cPageDolbyMeter::sltUpdateClusterMute);
    FpConnect(ok, mpMetadataButton, &QPushButton::clicked, this, &cPageDolbyMeter::sltExitToDolbyMetaInfo);
    FpConnect(ok, mpMenuButton, &QPushButton::clicked, this, &cPageDolbyMeter::sltExitToMainMenu);
    FpConnect(ok, &mNotificationTimer, &QTimer::timeout, this, &cPageDolbyMeter::sltHideNotifMsg);
    FpConnect(ok, &mSliderTimer, &QTimer::timeout, this, &cPageDolbyMeter::sltShowLblPresets);
    FpConnect(ok, &mLoudnessResetTimer, &QTimer::timeout, this, &cPageDolbyMeter::sltHideLoudnessReset);
    if (!ok)
        FpZevError("One or more meter connections failed.");
}

// ---------------------------------------------------------------------------
// Publishers

void cPageDolbyMeter::InitMutePublisher(cZmqQtPublisher* publisher)
{
    // A later call keeps the publisher object and only swaps its socket. The two Init methods
    // after this one work the same way.
    FpRequire(publisher != nullptr, "cPageDolbyMeter::InitMutePublisher");
    if (mpMutePublisher == nullptr)
        mpMutePublisher = new cJsonPublishAppMsgs(this);
    mpMutePublisher->pPubSock = publisher;
}

void cPageDolbyMeter::InitPeerPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageDolbyMeter::InitPeerPublisher");
    if (mpPeerPublisher == nullptr)
        mpPeerPublisher = new cJsonPublishFpAppSettings(this);
    mpPeerPublisher->pPub = publisher;
}

void cPageDolbyMeter::InitDolbyControlPublisher(cZmqQtPublisher* publisher)
{
    FpRequire(publisher != nullptr, "cPageDolbyMeter::InitDolbyControlPublisher");
    if (mpDolbyControl == nullptr)
        mpDolbyControl = new cJsonPublishDolbyControl(this);
    mpDolbyControl->pPub = publisher;
}

void cPageDolbyMeter::InitDolbyZoomPublisher(cZmqQtPublisher* publisher)
{
    // Only checks the pointer; the page keeps nothing from this call.
    FpRequire(publisher != nullptr, "cPageDolbyMeter::InitDolbyZoomPublisher");
}

void cPageDolbyMeter::PublishSwitch(const char* appName, bool show)
{
    if (mpPeerPublisher != nullptr)
        mpPeerPublisher->PublishAppSwitch(appName, show, mqnames::kAppCodecview);
}

// ---------------------------------------------------------------------------
// Layout

void cPageDolbyMeter::RequestRepaint()
{
    // update() queues a paint for the event loop instead of painting at once, so callers may go on
    // changing the meter after this call, and several requests in a row can end in one paint.
    mbRepaintNeeded = true;
    update();
}

// Lays out the meters and keeps a copy of the slots in mShownSlots, so the caller's array need not
// outlive the call. It does not touch mShownDecoderLayout: sltSetDecoderData sets that key after
// the call, and callers showing another layout reset it.
void cPageDolbyMeter::ShowSlots(const DisplaySlotConfig_t* slotSet, int count)
{
    // The count can come from outside; the limit keeps the copy inside mShownSlots and the labels
    // inside the local array.
    count = std::clamp(count, 0, kSpeakerLayoutSlots);
    // memcpy must not be given overlapping ranges, so the copy is skipped when the caller passes
    // the page's own array.
    if (slotSet != mShownSlots)
        std::memcpy(mShownSlots, slotSet, sizeof(DisplaySlotConfig_t) * size_t(count));
    mpCurrentSlots = mShownSlots;
    ++miLayoutCount;
    mpMeter->SetMeterAreaWidth(kMeterAreaWidth);
    mpMeter->SetChanConfig(uint8_t(count), mShownSlots, 0, uint8_t(count));
    emit sigGetDolbyDetectInfo(false);
    RequestRepaint();
    char labels[kSpeakerLayoutSlots][kSpeakerLabelSize] = {};
    cDolbyDecoderSettingsHelper::GetSpeakerString(mShownSlots, count, labels);
    mpMeter->SetChannelRouteConfigText(true, labels, count);
}

void cPageDolbyMeter::sltSetDecoderData(DecoderStatus_t* status)
{
    // A status ignored here is not republished either, and it leaves the layout and the selection
    // alone. sltPresetIsDolby sets the flag and sltDolbyZoomPair clears it.
    if (status == nullptr || mbStatusIgnored)
        return;
    mpMetadataButton->hide();

    const DolbyLayoutKey_t key = cDolbyClusterHelper::LayoutKeyOf(*status);
    // An empty key means that no decoder layout is on the screen, so the next status lays out the
    // meters whatever it reports.
    if (!mShownDecoderLayout || *mShownDecoderLayout != key) {
        // A local copy, so that the mute flags below can be set without changing the set the
        // helper returned.
        DisplaySlotConfig_t slotSet[kSpeakerLayoutSlots] = {};
        std::memcpy(slotSet, mpClusters->GetDolbyChannelConfig(status), sizeof(DisplaySlotConfig_t) * kDolbyMeters);
        // The new slot set knows nothing of a mute made on the page. Without these flags a change
        // of layout would lose the mute that sltUpdateClusterMute recorded for slots 8 and 9.
        if (mbDownmixMuted) {
            slotSet[8].MuteOnRecall = true;
            slotSet[9].MuteOnRecall = true;
        }
        ShowSlots(slotSet, kDolbyMeters);
        mShownDecoderLayout = key;
    }

    if (mpPeerPublisher != nullptr)
        mpPeerPublisher->PublishKespDecoderStatus(status);

    const QMap<int, QString> selection = SelectionOf(*status);
    // RebuildProgramList writes its entries in the same form as SelectionOf, so a list made from
    // metadata with the same program count compares equal here and keeps the operator's index. Any
    // difference starts again at entry 0.
    if (mActive != ActiveList::Programs || selection != mProgramList) {
        mProgramList = selection;
        miProgramIndex = 0;
        miProgramCount = int(selection.size());
        mActive = ActiveList::Programs;
    }
    SetLblCurrCodecDetails();
}

// Builds the entries that a status allows the operator to choose from. A decoder that is not
// decoding, or a codec and program count matching neither case, gives an empty map, for which
// sltSetDecoderData hides the program label.
QMap<int, QString> cPageDolbyMeter::SelectionOf(const DecoderStatus_t& status) const
{
    QMap<int, QString> entries;
    if (FieldText(status.DecoderState) != mqdecoderstatus::kStateDecoding)
        return entries;
    const std::string codec = FieldText(status.Codec);
    if (status.NumPrograms >= 2 && status.IsDdPlus == 0 && codec == mqdecoderstatus::kCodecDolbyE) {
        // Keys start at 0 and texts at 1: two programs give 0 for "Program - 1 of 2" and 1 for
        // "Program - 2 of 2". The key is also the number later sent to select the program.
        for (int i = 1; i <= status.NumPrograms; ++i)
            entries.insert(i - 1, QStringLiteral("Program - %1 of %2").arg(i).arg(status.NumPrograms));
    } else if (status.NumPrograms < 2 && status.IsDdPlus != 0 && codec == mqdecoderstatus::kCodecDolbyDigitalPlus) {
        entries.insert(0, QStringLiteral("Mixed"));
        entries.insert(1, QStringLiteral("MainContent"));
        entries.insert(2, QStringLiteral("AudioDescription"));
    }
    return entries;
}

// Starts a zoom on a pair: statuses are accepted again and a remembered downmix mute is forgotten.
// Until a status arrives, the meters follow the speaker layout last taken by
// sltSetDolbyDecoderMode.
void cPageDolbyMeter::sltDolbyZoomPair(uint32_t pair)
{
    mbDownmixMuted = false;
    mbStatusIgnored = false;
    // Limits the value before the conversion to int: 4294967295 becomes 2147483647 rather than a
    // negative pair number.
    miZoomPair = int(std::min<uint32_t>(pair, INT32_MAX));
    mbDolbyMode = true;
    ShowSlots(cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(miSpeakerLayout), kDolbyMeters);
    // The layout shown now did not come from a status, so the key is dropped and the next status
    // lays out the meters anew.
    mShownDecoderLayout.reset();
}

void cPageDolbyMeter::sltSetChanConfig(uint8_t count, DisplaySlotConfig_t* slotSet)
{
    if (slotSet == nullptr)
        return;
    ShowSlots(slotSet, count);
    mShownDecoderLayout.reset();
}

void cPageDolbyMeter::sltSetDolbyDecoderMode(DolbyDecoderSettings_s* settings)
{
    if (settings == nullptr)
        return;
    miSpeakerLayout = SpeakerConfigIndex(FieldText(settings->SpeakerConfig).c_str());

    // 3 stands for a status text that matches none of the three below. It also lies past the end
    // of kStyles, so the label then keeps its current style.
    miDecoderStatusColour = 3;
    const std::string status = FieldText(settings->DDModStatus);
    if (status == mqpreset::kDecModuleWaiting)
        miDecoderStatusColour = 0;
    else if (status == mqpreset::kDecModuleTimeout)
        miDecoderStatusColour = 1;
    else if (status == mqpreset::kDecModuleOkay)
        miDecoderStatusColour = 2;

    static const char* const kStyles[] = {"YellowAmpStyle", "Brown", "PinkRedSm"};
    if (miDecoderStatusColour < 3) {
        // A style the style table does not know would leave the label
        // unstyled (black on black): keep the current one then.
        const QString sheet = cButtonStyle::Get(QString::fromLatin1(kStyles[miDecoderStatusColour]));
        if (!sheet.isEmpty())
            mpSourceLabel->setStyleSheet(sheet);
    }
}

// ---------------------------------------------------------------------------
// Selection

QMap<int, QString>* cPageDolbyMeter::ActiveMap()
{
    switch (mActive) {
    case ActiveList::Programs:
        return &mProgramList;
    case ActiveList::Presentations:
        return &mPresentationList;
    default:
        return nullptr;
    }
}

// With no active list this falls back to the program index, so it cannot tell that case apart.
// Callers check ActiveMap() for null first; ActiveCountPtr follows the same rule.
int* cPageDolbyMeter::ActiveIndexPtr()
{
    return mActive == ActiveList::Presentations ? &miPresentationIndex : &miProgramIndex;
}

int* cPageDolbyMeter::ActiveCountPtr()
{
    return mActive == ActiveList::Presentations ? &miPresentationCount : &miProgramCount;
}

int cPageDolbyMeter::ActiveIndex() const
{
    return mActive == ActiveList::Presentations ? miPresentationIndex : miProgramIndex;
}

int cPageDolbyMeter::ActiveCount() const
{
    if (mActive == ActiveList::None)
        return 0;
    return mActive == ActiveList::Presentations ? miPresentationCount : miProgramCount;
}

QString cPageDolbyMeter::ActiveEntry() const
{
    if (mActive == ActiveList::None)
        return QString();
    const QMap<int, QString>& list = mActive == ActiveList::Presentations ? mPresentationList : mProgramList;
    // value() returns an empty string for a missing key and, unlike operator[], adds nothing to
    // the map.
    return list.value(ActiveIndex());
}

// Brings the program label in line with the active list. An empty list hides it, while
// ActiveList::None leaves it as it stands.
void cPageDolbyMeter::SetLblCurrCodecDetails()
{
    QMap<int, QString>* list = ActiveMap();
    if (list == nullptr)
        return;
    if (*ActiveCountPtr() <= 0) {
        mpProgramLabel->hide();
        return;
    }
    ShowFitted(mpProgramLabel, (*list)[*ActiveIndexPtr()]);
    mpProgramLabel->show();
}

// Moves the active list one entry on and sends the new choice to the decoder control.
int cPageDolbyMeter::sltSetCurrentCodecPrgPres()
{
    QMap<int, QString>* list = ActiveMap();
    if (list == nullptr)
        return 1;
    int& index = *ActiveIndexPtr();
    const int count = *ActiveCountPtr();
    if (count < 1)
        return 0;
    // Wraps after the last entry: with three entries, index 1 goes to 2, and from 2 the next value
    // 3 is not below the count, so it goes to 0.
    index = index + 1 >= count ? 0 : index + 1;
    const QString entry = (*list)[index];
    // The words in the entry decide which control message is sent, so the texts built in
    // SelectionOf, RebuildProgramList and sltSetDolbyED2Data are more than display text. Rewording
    // them there means changing these tests as well.
    if (entry.contains(QStringLiteral("Program"))) {
        if (mpDolbyControl != nullptr)
            mpDolbyControl->SetDolbyEPrgSel(index);
    } else if (entry.contains(QStringLiteral("Presentation"))) {
        if (mpDolbyControl != nullptr)
            mpDolbyControl->SetDolbyED2Presentation(index);
        // Returns before the label is refreshed; for a presentation the text is written when
        // sltSetDolbyED2Data or sltSetDolbyData next reports one.
        return 1;
    } else if (mpDolbyControl != nullptr) {
        // The Dolby Digital Plus modes are sent by their text, not by their index.
        mpDolbyControl->SetDolbyDPlusSel(entry);
    }
    SetLblCurrCodecDetails();
    return 1;
}

// Replaces the program list and makes it the active one. The index comes from
// miProgramFromMetadata, so a caller with a new record must store its program there first. A count
// of 0 leaves the list empty and hides the label.
void cPageDolbyMeter::RebuildProgramList(int count)
{
    count = std::clamp(count, 0, kMaxProgramEntries);
    mProgramList.clear();
    for (int i = 1; i <= count; ++i)
        mProgramList.insert(i - 1, QStringLiteral("Program - %1 of %2").arg(i).arg(count));
    miProgramCount = count;
    miProgramIndex = miProgramFromMetadata;
    mActive = ActiveList::Programs;
    SetLblCurrCodecDetails();
}

// Leaves mActive and the values remembered from metadata alone, so a label refresh after this call
// finds an empty list and hides the label.
void cPageDolbyMeter::EmptyLists()
{
    mProgramList.clear();
    miProgramIndex = 0;
    miProgramCount = 0;
    mPresentationList.clear();
    miPresentationIndex = 0;
    miPresentationCount = 0;
}

void cPageDolbyMeter::sltSetDolbyData(DolbyMetaData_s* record)
{
    if (record == nullptr) {
        FpZevError("Dolby Metadata Info is NULL. ");
        return;
    }
    // Copied because sltSetDolbyED2Data may need the program count long after this record is gone.
    mLastMetadata = *record;
    mbHaveMetadata = true;
    // Only switches to the presentation list; its entries come from sltSetDolbyED2Data.
    if (FieldText(record->StreamType) == kDolbyEd2StreamText) {
        mActive = ActiveList::Presentations;
        miPresentationIndex = miPresentationFromMetadata;
        SetLblCurrCodecDetails();
        return;
    }
    // Stored before the list is looked at, because RebuildProgramList reads its index from here.
    miProgramFromMetadata = int(std::min<uint32_t>(record->CurrentProgram, kMaxProgramEntries));
    const int count = record->ProgramCount;
    // Four programs reported against four listed only move the index below, while two against four
    // rebuild the list. A count of 0 takes this path every time and also sends program 0 to the
    // decoder control.
    if (count == 0 || count != miProgramCount || count < miProgramIndex) {
        RebuildProgramList(count);
        if (count == 0 && mpDolbyControl != nullptr)
            mpDolbyControl->SetDolbyEPrgSel(0);
        return;
    }
    mActive = ActiveList::Programs;
    miProgramIndex = miProgramFromMetadata;
    SetLblCurrCodecDetails();
}

void cPageDolbyMeter::sltSetDolbyED2Data(dlb_pwk_pa_status* status)
{
    mbPresentationMode = false;
    if (status == nullptr)
        return;
    const int count = std::clamp(int(status->presentation_count), 0, kDolbyMaxPresentations);
    if (count == 0) {
        // With no presentations the page returns to the programs of the last metadata record. If
        // none has arrived yet, the lists and the label stay as they are.
        if (mbHaveMetadata)
            RebuildProgramList(mLastMetadata.ProgramCount);
        return;
    }
    mPresentationList.clear();
    for (int i = 0; i < count; ++i) {
        // Each arg() fills the lowest-numbered marker, so the name is passed first although it
        // stands last. The first of three presentations named "Main" reads "Presentation(1 of 3) -
        // Main".
        mPresentationList.insert(i, QStringLiteral("Presentation(%2 of %3) - %1")
                                        .arg(FieldQString(status->presentations[i].name))
                                        .arg(i + 1)
                                        .arg(count));
    }
    miPresentationCount = count;
    mbPresentationMode = true;
    miPresentationFromMetadata = status->selected;
    miPresentationIndex = status->selected;
    mActive = ActiveList::Presentations;
    SetLblCurrCodecDetails();
}

// ---------------------------------------------------------------------------
// Source label, sliders, notification

void cPageDolbyMeter::ShowSourceText(const QString& text)
{
    // An empty text keeps what the label already shows, for instance when SDI mode is chosen
    // before any SDI text has arrived.
    if (text.isEmpty())
        return;
    SetFontPoints(mpSourceLabel, kPageFontPoints);
    ShowFitted(mpSourceLabel, text);
}

void cPageDolbyMeter::SetSourceMode(int mode)
{
    QString text;
    switch (mode) {
    case SDISTATUS_MODE:
        text = mSdiText;
        break;
    case DOLBY_MODE:
        text = mDolbyText;
        break;
    case INPUTSOURCE_MODE:
        if (mbDolbyMode) {
            text = mDolbyText;
            FpZevError("Cannot set the INPUTSOURCE_MODE Mode when the Meters is in Dolby Mode.");
        } else {
            text = mSourceName;
        }
        break;
    default:
        text = mSourceName;
        break;
    }
    // Remembers the mode asked for, even where another text was shown. The solo slots pass it back
    // in to redraw the label, and sltSetSDIStatus checks it before writing.
    miSourceMode = mode;
    ShowSourceText(text);
}

// The argument is not used. The text joins the recalled source name and the zoom pair as they are
// now, so both should be set before this call; with the starting values it reads "Unknown - (Pair
// : 0)".
void cPageDolbyMeter::sltSetDolbyStreamType(const char*)
{
    mDolbyText = mSourceName + QStringLiteral(" - (Pair : ") + QString::number(miZoomPair) + QStringLiteral(")");
    SetSourceMode(DOLBY_MODE);
}

void cPageDolbyMeter::sltSetSDIStatus(const char* text)
{
    // A null text becomes an empty one, which ShowSourceText does not display.
    mSdiText = QString::fromUtf8(text != nullptr ? text : "");
    if (miSourceMode == SDISTATUS_MODE)
        ShowSourceText(mSdiText);
}

// Only remembers the name. The label changes when SetSourceMode next runs, and the Dolby text when
// sltSetDolbyStreamType next builds it.
void cPageDolbyMeter::sltPresetRecalled(const PresetRecall_s* recall)
{
    if (recall != nullptr)
        mSourceName = FieldQString(recall->Preset);
}

void cPageDolbyMeter::sltSourceRecalled(const PresetRecall_s* recall)
{
    sltPresetRecalled(recall);
}

// Recalling a Dolby preset makes sltSetDecoderData ignore statuses until sltDolbyZoomPair names
// the pair, or until a preset that is not Dolby is reported.
void cPageDolbyMeter::sltPresetIsDolby(bool dolby)
{
    mbStatusIgnored = dolby;
}

// Gives the header to the volume slider. The label, the balance slider and the notification occupy
// the same area, so they are hidden first.
void cPageDolbyMeter::sltSetVolume(int percent, int value)
{
    HideNotification();
    mpSourceLabel->hide();
    mpBalance->hide();
    mpVolume->show();
    mpVolume->SetVolume(float(percent));
    mpVolume->SetVolumeLabel(float(value));
    // Starting a running timer begins its five seconds again, so the slider stays while the value
    // keeps changing.
    mSliderTimer.start(kSliderMs);
}

void cPageDolbyMeter::sltSetBalance(int left, int right)
{
    HideNotification();
    mpSourceLabel->hide();
    mpBalance->show();
    mpBalance->SetBalance(float(left), float(right));
    mpVolume->hide();
    mSliderTimer.start(kSliderMs);
}

void cPageDolbyMeter::HideNotification()
{
    // Stopped together with hiding the label; a timeout left running would have nothing to hide.
    mNotificationTimer.stop();
    mpNotificationLabel->hide();
}

// Updates the slider without showing it or taking the header from whatever is there.
void cPageDolbyMeter::sltSetBalanceValueOnly(int left, int right)
{
    mpBalance->SetBalance(float(left), float(right));
}

void cPageDolbyMeter::sltShowLblPresets()
{
    // QTimer repeats until stopped, so without this the slot would run again every five seconds.
    mSliderTimer.stop();
    ShowVolBaLbl(false);
    mpVolume->hide();
    mpBalance->hide();
    mpSourceLabel->show();
}

void cPageDolbyMeter::sltSetShowNotification(Notification_s* notification)
{
    // Notifications of any other level leave the header untouched.
    if (notification == nullptr || notification->Level != 20)
        return;
    // The header shows one thing at a time: the notification, then the
    // source label again.
    mSliderTimer.stop();
    mpVolume->hide();
    mpBalance->hide();
    mpSourceLabel->hide();
    mNotificationTimer.start(kNotificationMs);
    KeepFitted(mpNotificationLabel, FieldQString(notification->Title));
    mpNotificationLabel->show();
}

void cPageDolbyMeter::sltHideNotifMsg()
{
    // Read before hiding. isVisibleTo gives the label's own state even while the page is hidden,
    // where isVisible would be false. If a slider has already taken the header, the source label
    // is not brought back over it.
    const bool shown = mpNotificationLabel->isVisibleTo(this);
    HideNotification();
    if (shown)
        sltShowLblPresets();
}

void cPageDolbyMeter::sltHideLoudnessReset()
{
    mLoudnessResetTimer.stop();
    mpLoudnessResetLabel->hide();
}

void cPageDolbyMeter::sltSetDolbyLoudnessData(dlb_pwk_m_loud_meter_callback_data* meter)
{
    mpLayouts->SetLoudnessData(meter);
}

// ---------------------------------------------------------------------------
// Meters, encoders, touch

void cPageDolbyMeter::sltPullMeterData(MeterData_s* levels)
{
    // Levels are dropped while the page is hidden, so the meters do no work that nobody sees.
    if (mbHidden || levels == nullptr)
        return;
    // Levels that leave every shown bar where it stands need no repaint.
    if (mpMeter->SetMeterData(levels))
        RequestRepaint();
}

void cPageDolbyMeter::sltRightBottomRotEncEvt(RotaryEncEvent_t* event)
{
    if (mbHidden || event == nullptr || !isVisible())
        return;
    // A press without a turn goes on with a count of 0; an event with neither is dropped.
    if (event->CountChange == 0 && event->SwitchChange != mqencoder::kSwitchPressed)
        return;
    if (mpMeter->ParseRotaryEvent(event->CountChange) != 0)
        RequestRepaint();
}

void cPageDolbyMeter::sltLeftBottomRotEncEvt(RotaryEncEvent_t*) {}

void cPageDolbyMeter::sltMpegScanStopped(const char*) {}

void cPageDolbyMeter::sltApplyDZMeters(bool) {}

void cPageDolbyMeter::sltExitToDolbyGrid() {}

void cPageDolbyMeter::sltLoudWidgetEvent(QEvent*) {}

bool cPageDolbyMeter::event(QEvent* e)
{
    // The gesture sees each event first, and the base class gets only those for which Feed returns
    // false.
    return mTouch.Feed(e) || cPageBase::event(e);
}

void cPageDolbyMeter::TapMeter(const QPoint& position)
{
    if (mpMeter->ProcessMeterTouch(position, TOUCH_EVENT_TAP) != 0)
        RequestRepaint();
}

void cPageDolbyMeter::HoldMeter(const QPoint& position)
{
    if (mpMeter->ProcessMeterTouch(position, TOUCH_EVENT_HOLD) != 0)
        RequestRepaint();
}

void cPageDolbyMeter::sltSetSoloCluster(const char* name)
{
    if (mbHidden)
        return;
    mpMeter->SetClusterSolo(name);
    RequestRepaint();
}

void cPageDolbyMeter::sltSetSoloChannel(int id)
{
    if (mbHidden)
        return;
    mpMeter->UpdateChannelSolo(id);
    RequestRepaint();
}

void cPageDolbyMeter::sltSetMuteClusters(uint8_t count, DisplaySlotConfig_t* slotSet)
{
    if (mbHidden || slotSet == nullptr)
        return;
    // Limits the count to the number of slots a layout can hold.
    mpMeter->SetClustersMute(std::min<uint8_t>(count, kSpeakerLayoutSlots), slotSet);
    RequestRepaint();
}

void cPageDolbyMeter::sltDolbyDetectInfo(uint8_t* states)
{
    if (states == nullptr)
        return;
    mpMeter->SetDolbyDetectInfo(states, 0);
    RequestRepaint();
}

void cPageDolbyMeter::sltPublishMute(uint8_t* mutes)
{
    if (mpMutePublisher != nullptr && mutes != nullptr)
        mpMutePublisher->PublishMute(mutes);
}

void cPageDolbyMeter::sltPublishChannelRoute(int, AudioSpeakerType_e, uint8_t* routes, bool publish)
{
    if (publish && mpMutePublisher != nullptr && routes != nullptr)
        mpMutePublisher->PublishSpeakerRoutes(routes, true);
}

void cPageDolbyMeter::sltUpdateSoloChannel(int, bool)
{
    SetSourceMode(miSourceMode);
}

void cPageDolbyMeter::sltUpdateSoloCluster(int, bool)
{
    SetSourceMode(miSourceMode);
}

void cPageDolbyMeter::sltUpdateClusterMute(int id, bool muted)
{
    // Slot 8 identifies the downmix cluster. Its mute is remembered so that sltSetDecoderData can
    // apply it again on a new layout; before the first layout there are no slots to compare with.
    if (mpCurrentSlots != nullptr && id == mpCurrentSlots[8].ClusterId)
        mbDownmixMuted = muted;
}

void cPageDolbyMeter::sltSetMeterScale(ScaleInfo_t* info)
{
    if (info == nullptr)
        return;
    mpMeter->SetMeterScale(GeteMeterScaleFromName(FieldText(info->Scale).c_str()));
    RequestRepaint();
}

// ---------------------------------------------------------------------------
// Leaving

void cPageDolbyMeter::sltExitFromDolby()
{
    if (mpMutePublisher != nullptr)
        mpMutePublisher->PublishRecallLastSource(nullptr);
    PublishSwitch(mqnames::kAppBarview, true);
    PublishSwitch(mqnames::kAppMetaview, false);
    mbDownmixMuted = false;
    miZoomPair = 0;
    EmptyLists();
    mbPresentationMode = false;
    // Has to follow EmptyLists, since the empty list is what hides the program label.
    SetLblCurrCodecDetails();
    emit sigExitingDolby();
    emit sigExitToMainMenu();
}

void cPageDolbyMeter::sltExitToMainMenu()
{
    PublishSwitch(mqnames::kAppTouchdeck, true);
    emit sigExitToMainMenu();
}

void cPageDolbyMeter::sltExitToDolbyMetaInfo()
{
    emit sigExitToPage(3);
}

// Unlike sltExitFromDolby, this keeps the lists, the zoom pair and the downmix mute, and does not
// emit sigExitingDolby.
void cPageDolbyMeter::sltCancelExit()
{
    if (mpMutePublisher != nullptr)
        mpMutePublisher->PublishRecallLastSource(nullptr);
    PublishSwitch(mqnames::kAppBarview, true);
    emit sigExitToMainMenu();
}

// ---------------------------------------------------------------------------
// Painting and visibility

// Qt 5 repaints a widget whole whenever it asks (exposure, grabs), so the
// page paints the meters on every paint; the flag only records that a
// repaint was asked for.
void cPageDolbyMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(0, 0, 320, 240, Qt::black);
    // The meter draws with the page's painter, so this must come after the black fill, which would
    // otherwise cover it.
    mpMeter->UpdateDisplayContent(&painter);
    mbRepaintNeeded = false;
}

void cPageDolbyMeter::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    mbRepaintNeeded = true;
    mbHidden = false;
    // Lists may have changed while the page was hidden, so the label is refreshed on return.
    SetLblCurrCodecDetails();
}

void cPageDolbyMeter::hideEvent(QHideEvent* event)
{
    cPageBase::hideEvent(event);
    mbHidden = true;
    // Drops a touch still in progress, so that it cannot end as a tap or a hold on a page no
    // longer shown.
    mTouch.Cancel();
}
