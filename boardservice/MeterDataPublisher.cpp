/*
 * Moves the logic's meter levels to the message sockets in two halves. ReadMeters refreshes the
 * levels held by the meters object, and PublishMeterData then asks that object for one record per
 * programme and hands it to the publisher, so the read has to come first in each step. The unit's
 * record goes out before the probe's. The collaborators are looked up once in the constructor, and
 * a step that lacks one it needs does nothing.
 */
#include "boardservice/MeterDataPublisher.h"

#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/PubHandler.h"
#include "FpgaMeters.h"
#include "FpgaPhaseReader.h"
#include "MqNames.h"
#include "OptionCard.h"
#include "Singleton.h"

namespace rackd {

Logger* cMeterDataPublisher::mpLogger = nullptr;
LogLevel_e cMeterDataPublisher::mLogLevel = MsgLevel_Warn;

namespace {
constexpr uint32_t kUnitProgramme = 0;
constexpr uint32_t kProbeProgramme = 1;
constexpr int kProbeIndex = 0; // the first probe socket carries probe 1
} // namespace

cMeterDataPublisher::cMeterDataPublisher()
    : mpMeters(cFpgaMeters::GetInstance()), mpPhaseReader(cFpgaPhaseReader::GetInstance()),
      mpPub(cPubHandler::GetInstance()), mpRequests(cHwmRequestState::GetInstance()),
      mpIoMatrix(cIoMatrix::GetInstance())
{
    mpLogger = Logger::GetInstance();
    if (mpMeters != nullptr)
        mpMeters->Init();
}

cMeterDataPublisher* cMeterDataPublisher::GetInstance() { return cSingleton<cMeterDataPublisher>::Get(); }
cMeterDataPublisher* cMeterDataPublisher::Existing() { return cSingleton<cMeterDataPublisher>::Existing(); }
void cMeterDataPublisher::DeleteInstance() { cSingleton<cMeterDataPublisher>::Delete(); }

void cMeterDataPublisher::ReadMeters()
{
    // Without a publisher the registers are not read either.
    if (mpMeters == nullptr || mpPub == nullptr)
        return;
    // A failed register leaves the levels of the meters after it as they
    // were; the register layer has logged it.
    (void)mpMeters->ReadPeakRms80();
}

void cMeterDataPublisher::PublishMeterData()
{
    if (mpMeters == nullptr || mpPub == nullptr || mpPhaseReader == nullptr || mpRequests == nullptr ||
        mpIoMatrix == nullptr)
        return;
    // The qualified call takes the preset parser's own count, whatever GetCount a derived class
    // may declare.
    const uint32_t unitCount = static_cast<uint32_t>(mpRequests->mPreset.cPresetParser::GetCount());
    (void)mpPub->SendMeterData(
        mpMeters->GetMeterData(mpPhaseReader->GetPhaseMask(kUnitProgramme), kUnitProgramme, unitCount),
        mqnames::kTopicMeterData);
    const cOptionCard* card = cOptionCard::GetInstance();
    // No option card at all counts as not being the analysis card, so an enabled probe is still
    // published.
    if (!mbProbeData || (card != nullptr && card->GetCardType() == cOptionCard::kAnalysisCard))
        return;
    // The matrix numbers probes from 1 and the publisher's sockets from 0, so Probe(1) goes with
    // kProbeIndex 0.
    const uint32_t probeCount = static_cast<uint32_t>(mpIoMatrix->Probe(1)->cPresetParser::GetCount());
    (void)mpPub->SendProbeMeterData(
        kProbeIndex, mpMeters->GetMeterData(mpPhaseReader->GetPhaseMask(kProbeProgramme), kProbeProgramme, probeCount),
        mqnames::kTopicProbeMeterData1);
}

} // namespace rackd
