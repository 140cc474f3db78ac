/*
 * Turns loudness records, configurations and cluster messages into what the bar, the readings, the
 * transport buttons and the cluster label show, and publishes the operator's commands. A
 * configuration sets miWindow, which decides the value that later data records put on the bar and
 * in the large reading. Channel configurations fill a fixed array of clusters, and miSelected is
 * the index into it that the knob and the cluster slots move. Button presses go out as commands,
 * while commands arriving in sltSetLoudnessCmdFromWeb only change the shown state and are not sent
 * on.
 */
#include "LoudnessMeter.h"

#include "FpConnect.h"

#include "AreaLoudnessButtons.h"
#include "AreaLoudnessLabels.h"
#include "AreaLoudnessMeter.h"
#include "LoudControls.h"
#include "LoudnessFonts.h"
#include "PageIndex.h"

#include "FieldText.h"
#include "JsonHelpers.h"
#include "MqLoudnessData.h"
#include "MqLoudnessDocuments.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/PanelSetup.h"

#include "widgets/TextFit.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <string>

namespace touchdeck {

namespace {

const QColor kBlue(51, 102, 255);
const QColor kGreen(72, 130, 14);
const QColor kOrange(255, 101, 0);
const QColor kGray(169, 170, 169);

QString OneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// A loudness value (tenths of a LU) as the page shows it, in LU: the
// calculator sends nothing below its no-value (-99.0) and nothing near
// +99.9, so a record past either is shown at that end; the reading's box and
// the value cells hold no longer text.
float ShownLoudness(int16_t tenths)
{
    constexpr int16_t kNoValue = MqLoudnessData::kNoLoudness;
    constexpr int16_t kHighest = 999;
    // Clamped in tenths before the division, so 1200 is shown as 99.9.
    return std::clamp(tenths, kNoValue, kHighest) / 10.0f;
}

// Loudness codes of the hardware manager's "HwmLoudnessCmd".
constexpr int kCmdPlay = 0;
constexpr int kCmdPause = 1;
constexpr int kCmdStop = 2;
constexpr int kCmdStart = 4;

} // namespace

cLoudnessMeter::cLoudnessMeter(QWidget* parent)
    : cPageBase(parent)
{
    mpLabels = new AreaLoudnessLabels(this);
    mpMeter = new AreaLoudnessMeter(this);
    mpButtons = new AreaLoudnessButtons(this);
    mpBack = new cButtonMain(this);
    mpBack->setText(QStringLiteral("Back"));
    mpBack->setGeometry(215, 8, 100, 35);
    mpClusterLabel = new QLabel(this);
    mpClusterLabel->setGeometry(202, 208, 118, 30);
    mpClusterLabel->setTextFormat(Qt::PlainText);
    mpClusterLabel->setAlignment(Qt::AlignCenter);
    mpClusterLabel->setFont(UnitPointFont(font(), 12));
    mpClusterLabel->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlackYellow")));
    KeepFitted(mpClusterLabel, QStringLiteral("Cluster Name"));

    bool ok = true;
    FpConnect(ok, this, &cLoudnessMeter::sigUpdateMeter, mpMeter, &AreaLoudnessMeter::UpdateMeter);
    FpConnect(ok, mpButtons, &AreaLoudnessButtons::LoudButtonClicked, this, &cLoudnessMeter::sltLoudnessBtnClicked);
    FpConnect(ok, mpBack, &QPushButton::clicked, this, &cLoudnessMeter::sltCancelExit);
    if (!ok)
        FpZevError("Could not make sig/slot connect in Loudness Meter Page.\n");
}

int cLoudnessMeter::ClusterId(int index) const
{
    // Checked against the number in use, not the array size, because entries past it may remain
    // from an earlier, longer configuration.
    if (index < 0 || index >= miClusters)
        return 0;
    return mClusters[static_cast<size_t>(index)].id;
}

QString cLoudnessMeter::ClusterName(int index) const
{
    if (index < 0 || index >= miClusters)
        return QString();
    return QString::fromStdString(FieldText(mClusters[static_cast<size_t>(index)].name));
}

void cLoudnessMeter::sltSetLoudnessData(LoudnessRawData_t* pData)
{
    if (pData == nullptr)
        return;
    float value = -99.0f;
    switch (miWindow) {
    case kMomentary: value = ShownLoudness(pData->Momentary); break;
    case kShortTerm: value = ShownLoudness(pData->ShortTerm); break;
    case kCustom: value = ShownLoudness(pData->Integrated); break;
    default: break;
    }
    // The bar gets whole units cut towards zero, while the reading keeps its decimal: -23.7
    // becomes -23 on the bar.
    miBarValue = static_cast<int16_t>(std::trunc(value));
    mbHasBarValue = true;
    // The signal carries the address of a member, not of a local, so the pointer stays good as
    // long as the page lives and showEvent can send it again.
    emit sigUpdateMeter(&miBarValue);
    // The scales differ: LRA and the loudness values come in tenths, the true peak in hundredths,
    // so a TruePeak of -150 reads -1.5. Only the loudness values pass through the clamp.
    mpLabels->SetValues(OneDecimal(pData->Lra / 10.0f), OneDecimal(ShownLoudness(pData->Program)),
                        OneDecimal(ShownLoudness(pData->MaxMomentary)), OneDecimal(pData->TruePeak / 100.0f),
                        OneDecimal(value));
}

void cLoudnessMeter::sltSetLoudnessConfig(LoudnessConfig_t* pConfig)
{
    // A configuration marked as coming from the front panel is not applied here.
    if (pConfig == nullptr || pConfig->OriginFromFp != 0)
        return;
    const int tolerance = pConfig->AlarmTolerance;
    const int reference = pConfig->ReferenceLevel;
    mpMeter->SetToleranceColours(tolerance);
    mpMeter->SetReference(reference);
    ApplyReadingColours(*pConfig, reference, tolerance);
    ApplyStandard(*pConfig);
    ApplyWindow(*pConfig);
    ApplyMode(*pConfig);
}

void cLoudnessMeter::ApplyReadingColours(const LoudnessConfig_t& config, int reference, int tolerance)
{
    const std::string alarm = FieldText(config.Alarm);
    // Widened to 64 bits so that adding or subtracting the tolerance cannot overflow, whatever the
    // message holds.
    const int64_t r = reference;
    const auto Hundredths = &AreaLoudnessMeter::Hundredths;
    // The colours are added one at a time, so those of the previous configuration have to go
    // first.
    mpLabels->ClearReadingColours();
    if (alarm == mqloudness::kAlarmOver) {
        mpLabels->AddReadingColour(Hundredths(r), kGreen);
        mpLabels->AddReadingColour(Hundredths(r + tolerance), kOrange);
    } else if (alarm == mqloudness::kAlarmUnder) {
        mpLabels->AddReadingColour(Hundredths(r), kBlue);
        mpLabels->AddReadingColour(Hundredths(r - tolerance), kGreen);
    } else if (alarm == mqloudness::kAlarmBoth) {
        // With a reference of -24 and a tolerance of 2, blue is entered for -24, green for -26 and
        // orange for -22.
        mpLabels->AddReadingColour(Hundredths(r), kBlue);
        mpLabels->AddReadingColour(Hundredths(r - tolerance), kGreen);
        mpLabels->AddReadingColour(Hundredths(r + tolerance), kOrange);
    } else {
        mpLabels->AddReadingColour(Hundredths(r - tolerance), kGray);
    }
}

void cLoudnessMeter::ApplyStandard(const LoudnessConfig_t& config)
{
    // A standard that matches none of the three leaves the unit and scale as they were.
    const std::string text = FieldText(config.LoudnessStandard);
    if (text == mqloudness::kStandardBs1770) {
        mpLabels->SetUnit(QStringLiteral("LKFS"));
        mpMeter->ScaleItu();
    } else if (text == mqloudness::kStandardR128Plus9) {
        mpLabels->SetUnit(QStringLiteral("LUFS"));
        mpMeter->ScaleEbu9();
    } else if (text == mqloudness::kStandardR128Plus18) {
        mpLabels->SetUnit(QStringLiteral("LUFS"));
        mpMeter->ScaleEbu18();
    }
}

void cLoudnessMeter::ApplyWindow(const LoudnessConfig_t& config)
{
    const std::string text = FieldText(config.LoudnessWindow);
    if (text == mqloudness::kWindowMomentary) {
        miWindow = kMomentary;
        mpMeter->UpdateBalasticLabel(QStringLiteral("LU-M"));
    } else if (text == mqloudness::kWindowShortTerm) {
        miWindow = kShortTerm;
        mpMeter->UpdateBalasticLabel(QStringLiteral("LU-ST"));
    } else if (text == mqloudness::kWindowCustom) {
        miWindow = kCustom;
        mpMeter->UpdateBalasticLabel(QStringLiteral("LU-C"));
    } else {
        miWindow = kMomentary;
    }
}

void cLoudnessMeter::ApplyMode(const LoudnessConfig_t& config)
{
    // Kept as well as shown on the button, because a Stop arriving by message must be refused in
    // continuous mode too.
    mbStopAllowed = FieldText(config.Mode) != mqloudness::kModeContinuous;
    mpButtons->SetButtonDisabled(!mbStopAllowed, LoudControls::kStop);
}

void cLoudnessMeter::SendCommand(const char* command)
{
    mPublisher.PublishLoudnessCommand(command);
}

void cLoudnessMeter::sltLoudnessBtnClicked(int id)
{
    switch (id) {
    case LoudControls::kPlay:
        // The old state has to be read before the next line overwrites it: Start begins anew after
        // a stop, Play is sent in the other states.
        SendCommand(miTransport == kStopped ? mqloudness::kCommandStart : mqloudness::kCommandPlay);
        miTransport = kRunning;
        mpButtons->SetButtonDisabled(false, LoudControls::kPause);
        break;
    case LoudControls::kPause:
        SendCommand(mqloudness::kCommandPause);
        break;
    case LoudControls::kStop:
        miTransport = kStopped;
        SendCommand(mqloudness::kCommandStop);
        // Pause has no use while stopped; the Play case enables it again.
        mpButtons->SetButtonDisabled(true, LoudControls::kPause);
        break;
    case LoudControls::kReset:
        SendCommand(mqloudness::kCommandReset);
        break;
    default:
        break;
    }
}

void cLoudnessMeter::sltSetLoudnessCmdFromWeb(int command)
{
    switch (command) {
    case kCmdPlay:
    case kCmdStart:
        miTransport = kRunning;
        mpButtons->SetButtonDisabled(false, LoudControls::kPause);
        CheckTransport(false, true, false);
        break;
    case kCmdPause:
        miTransport = kPaused;
        CheckTransport(true, false, false);
        break;
    case kCmdStop:
        // In continuous mode a Stop changes neither the state nor the checked button.
        if (!mbStopAllowed)
            break;
        miTransport = kStopped;
        CheckTransport(false, false, true);
        break;
    default: // Reset and anything else change nothing shown
        break;
    }
}

// Callers pass exactly one true, in keeping with the single checked button of the transport.
void cLoudnessMeter::CheckTransport(bool pause, bool play, bool stop)
{
    mpButtons->SetButtonChecked(pause, LoudControls::kPause);
    mpButtons->SetButtonChecked(play, LoudControls::kPlay);
    mpButtons->SetButtonChecked(stop, LoudControls::kStop);
}

void cLoudnessMeter::sltRightBottomRotEncEvt(RotaryEncEvent_t*) {}

void cLoudnessMeter::AddCluster(const DisplaySlotConfig_t& slot)
{
    // Clusters beyond the sixteenth are dropped.
    if (miClusters >= kMaxClusters)
        return;
    Cluster_s& cluster = mClusters[static_cast<size_t>(miClusters++)];
    cluster.id = slot.ClusterId;
    jsonhelpers::CopyText(cluster.name, FieldText(slot.ClusterName).c_str());
}

void cLoudnessMeter::sltSetChanConfig(uint8_t numChans, DisplaySlotConfig_t* pChanConfigs, bool)
{
    if (numChans == 0 || pChanConfigs == nullptr)
        return;
    // The count comes from a message and can be as high as 255, so it is limited to the slots a
    // configuration has.
    const int count = std::min<int>(numChans, cJsonParseMetersInfo::kSlots);
    miClusters = 0;
    AddCluster(pChanConfigs[0]);
    // Neighbouring slots of one cluster give one entry: ids 3, 3, 0, 5, 5 yield 3 and 5. Only the
    // slot just before is compared, so an id that returns after another one is listed again. Slot
    // 0 is taken whatever its id.
    for (int i = 1; i < count; ++i) {
        const uint8_t id = pChanConfigs[i].ClusterId;
        if (id != 0 && id != pChanConfigs[i - 1].ClusterId)
            AddCluster(pChanConfigs[i]);
    }
    // The selection is kept by position, not by id, and goes back to the first entry only when the
    // new list is too short for it.
    if (miSelected >= miClusters)
        miSelected = 0;
    ShowCluster();
}

void cLoudnessMeter::ShowCluster()
{
    if (miClusters == 0) {
        KeepFitted(mpClusterLabel, QStringLiteral("No Source/Presets"));
        return;
    }
    // The name is filled in last, so a percent sign and digit inside it cannot be taken for a
    // placeholder.
    KeepFitted(mpClusterLabel, QStringLiteral("%1 : %2 ").arg(ClusterId(miSelected)).arg(ClusterName(miSelected)));
}

void cLoudnessMeter::SendCluster()
{
    const int id = ClusterId(miSelected);
    mPublisher.PublishLoudnessCluster(id);
    emit sigSetLoudnessCluster(id);
}

void cLoudnessMeter::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    // A turn or a press counts, and only while the page is visible; a press without a turn sends
    // the current cluster again.
    if (pRoEvent == nullptr || (pRoEvent->CountChange == 0 && pRoEvent->SwitchChange != mqencoder::kSwitchPressed) || !isVisible())
        return;
    if (miClusters == 0) {
        KeepFitted(mpClusterLabel, QStringLiteral("No Source/Presets"));
        return;
    }
    if (pRoEvent->CountChange != 0) {
        miSelected += pRoEvent->CountChange;
        // Passing an end lands on the opposite end however far the turn went: with 4 clusters, +2
        // from index 3 gives 0, and -3 from index 0 gives 3.
        if (miSelected >= miClusters)
            miSelected = 0;
        else if (miSelected < 0)
            miSelected = miClusters - 1;
        ShowCluster();
    }
    SendCluster();
}

int cLoudnessMeter::IndexForId(int clusterId) const
{
    // The index is the id less one: with 5 clusters, id 3 gives 2, id 9 falls back to 0, and 0 or
    // a negative id gives the last, 4. The subtraction is done in 64 bits because the lowest int
    // would overflow.
    const int64_t index = int64_t{clusterId} - 1;
    if (miClusters == 0 || index >= miClusters)
        return 0;
    return index < 0 ? miClusters - 1 : static_cast<int>(index);
}

void cLoudnessMeter::sltUpdateLoudnessCluster(int clusterId)
{
    if (clusterId == 0)
        return;
    miSelected = IndexForId(clusterId);
    ShowCluster();
    // Sends the id as received, even when the selection fell back to another index. The overload
    // taking a record only updates the display.
    mPublisher.PublishLoudnessCluster(clusterId);
}

void cLoudnessMeter::sltUpdateLoudnessCluster(LoudnessCluster_t* pCluster)
{
    if (pCluster == nullptr || pCluster->OriginFromFp != 0 || pCluster->ClusterId == 0)
        return;
    miSelected = IndexForId(pCluster->ClusterId);
    ShowCluster();
}

void cLoudnessMeter::sltSetLoudnessCluster(int clusterId, bool bOriginFromFp)
{
    // A change that began on the front panel is taken over only while this page is hidden. Unlike
    // the update slots, this one lets id 0 through, which selects the last cluster.
    if (isVisible() && bOriginFromFp)
        return;
    miSelected = IndexForId(clusterId);
    ShowCluster();
}

void cLoudnessMeter::sltCancelExit()
{
    emit sigExitToPage(PAGE_LOUDNESS_MENU);
}

void cLoudnessMeter::sltExitToMeters()
{
    emit sigExitToPage(PAGE_AUDIO_METERS);
}

void cLoudnessMeter::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    SetUpPanel(mpMeter, mpMeter->pos(), mpMeter->size(), Qt::black, false);
    SetUpPanel(mpLabels, mpLabels->pos(), mpLabels->size(), Qt::gray, true);
    SetUpPanel(mpButtons, mpButtons->pos(), mpButtons->size(), Qt::gray, true);
    // Sends the last level to the bar again after its panel has been set up, without waiting for
    // the next record.
    if (mbHasBarValue)
        emit sigUpdateMeter(&miBarValue);
    update();
}

} // namespace touchdeck
