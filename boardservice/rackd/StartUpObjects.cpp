#include "boardservice/rackd/StartUpObjects.h"

#include "boardservice/AesTermination.h"
#include "boardservice/Balance.h"
#include "boardservice/DolbyDetect.h"
#include "boardservice/EncoderSet.h"
#include "boardservice/HwVersionInfo.h"
#include "boardservice/HwmJsonMessageCreater.h"
#include "boardservice/HwmRequestState.h"
#include "boardservice/IoMatrix.h"
#include "boardservice/JsonParser.h"
#include "boardservice/LcdManagement.h"
#include "boardservice/LedController.h"
#include "boardservice/Loudness.h"
#include "boardservice/MeterDataPublisher.h"
#include "boardservice/PhaseMeters.h"
#include "boardservice/PubHandler.h"
#include "boardservice/SdiSetStatus.h"
#include "boardservice/SdiSignalHandler.h"
#include "boardservice/SpeakersMute.h"
#include "boardservice/StreamHandler.h"
#include "boardservice/Volume.h"
#include "boardservice/WxPlayer.h"
#include "boardservice/rackd/HwmReactor.h"
#include "AesStatus.h"
#include "AmpClientInterface.h"
#include "ClockSourceRequest.h"
#include "DacInterface.h"
#include "DeviceManager.h"
#include "EmsetConfParser.h"
#include "FpgaAes.h"
#include "FpgaBalance.h"
#include "FpgaCore.h"
#include "FpgaCrossPointSwitch.h"
#include "FpgaDolbyDetect.h"
#include "FpgaHdr.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMadi.h"
#include "FpgaMatrix.h"
#include "FpgaMeters.h"
#include "FpgaMisc.h"
#include "FpgaPhaseReader.h"
#include "FpgaReader.h"
#include "FpgaScalerRstReg.h"
#include "FpgaSdi.h"
#include "FpgaVolume.h"
#include "HdmiHandler.h"
#include "I2cBusTable.h"
#include "OptAnalogAdc.h"
#include "OptAnalogDac.h"
#include "OptSfp.h"
#include "OptionCard.h"
#include "OutputMixerSet.h"
#include "OvrelEepromConfig.h"
#include "PromM24512xx.h"
#include "SfpManager.h"
#include "Si5340.h"
#include "SysAudioClock.h"

namespace rackd {

namespace {

// A failed bus is logged by HwInit, which goes on without it.
StartUpStep OpenBuses()
{
    return {&typeid(cI2cBusTable), [] { return DeviceManagerInit() == 0; }};
}

StartUpStep ClockRequest()
{
    return {&typeid(cClockSourceRequest), [] {
                (void)cClockSourceRequest::Instance();
                return true;
            }};
}

StartUpStep IdentityEeprom()
{
    return {&typeid(cPromM24512xx), [] { return OvrelEepromConfig::GetEeprom() != nullptr; }};
}

const std::vector<StartUpStep> kReactor = {MakeStep<cHwmReactor>()};

const std::vector<StartUpStep> kBuses = {OpenBuses()};

// Every register object works through the logic's core.
const std::vector<StartUpStep> kDevices = {
    MakeStep<cOptionCard>(),
    MakeStep<cFpgaCore>(),
    MakeStep<cFpgaLcdControlReg>(),
};

// It reads its clocks' state through the LCD control register.
const std::vector<StartUpStep> kSdiClocks = {MakeStep<cSi5340>()};

// The matrix writes through the MADI and cross-point registers, the HDR
// register through the cross-point one.
const std::vector<StartUpStep> kLogic = {
    MakeStep<cFpgaMeters>(),
    MakeStep<cFpgaMadi>(),
    MakeStep<cFpgaCrossPointSwitch>(),
    MakeStep<cFpgaHdr>(),
    MakeStep<cFpgaMatrix>(),
    MakeStep<cFpgaMisc>(),
    MakeStep<cFpgaScalerRstReg>(),
    MakeStep<cOutputMixerSet>(),
    MakeStep<cFpgaDolbyDetect>(),
};

// The audio clock reads the AES status, the SDI register and the clock
// request; the amplifiers and the HDMI handler work through the logic's
// miscellaneous register. The option card's chips are made whatever card is
// fitted, after the card that names it: the SFP card's selector stands idle
// on another card (the audio clock and the routing ask it anyway), the DACs
// add the DB25 set only on the analog card, and the analog card's converters
// touch no bus until its set-up (cOptionCard::InitAnalogCard) writes them.
const std::vector<StartUpStep> kPlayer = {
    MakeStep<cWxPlayer>(),
    MakeStep<cFpgaAes>(),
    MakeStep<cAesStatus>(),
    MakeStep<cFpgaSdi>(),
    MakeStep<cOptSfp>(),
    MakeStep<cOptAnalogDac>(),
    MakeStep<cOptAnalogAdc>(),
    MakeStep<cDacInterface>(),
    ClockRequest(),
    MakeStep<cSysAudioClock>(),
    MakeStep<HwmJsonMessageCreater>(),
    MakeStep<HwmIOMXJsonMessageCreater>(),
    MakeStep<cSpeakersMute>(),
    MakeStep<cAmpClientInterface>(),
    MakeStep<cSdiSignalHandler>(),
    MakeStep<cSdiSetStatus>(),
    MakeStep<cHdmiHandler>(),
};

// Before the service objects: it goes at exit after everything that might
// still publish.
const std::vector<StartUpStep> kPublisher = {MakeStep<cPubHandler>()};

// The dispatcher after every object its rows change; the meter publisher
// after the meters, the phase reader and the records it reads.
const std::vector<StartUpStep> kService = {
    MakeStep<cHwmRequestState>(),
    MakeStep<cIoMatrix>(),
    IdentityEeprom(),
    MakeStep<OvrelEepromConfig>(),
    MakeStep<cHwVersionInfo>(),
    MakeStep<cLedController>(),
    MakeStep<cAesTermination>(),
    MakeStep<cLcdManagement>(),
    MakeStep<cFpgaVolume>(),
    MakeStep<cVolume>(),
    MakeStep<cFpgaBalance>(),
    MakeStep<cBalance>(),
    MakeStep<cLoudness>(),
    MakeStep<cFpgaPhaseReader>(),
    MakeStep<cMeterDataPublisher>(),
    MakeStep<cEmsetConfParser>(),
    MakeStep<cSfpManager>(),
    MakeStep<cDolbyDetect>(),
    MakeStep<cJsonParser>(),
    MakeStep<cEncoderSet>(),
    MakeStep<cFpgaReader>(),
    MakeStep<cPhaseMeters>(),
    MakeStep<cStreamHandler>(),
};

} // namespace

const std::vector<StartUpStep>& StartUpObjects(StartUpStage stage)
{
    switch (stage) {
    case StartUpStage::Reactor:
        return kReactor;
    case StartUpStage::Buses:
        return kBuses;
    case StartUpStage::Devices:
        return kDevices;
    case StartUpStage::SdiClocks:
        return kSdiClocks;
    case StartUpStage::Logic:
        return kLogic;
    case StartUpStage::Player:
        return kPlayer;
    case StartUpStage::Publisher:
        return kPublisher;
    case StartUpStage::Service:
        break;
    }
    return kService;
}

bool MakeStartUpStage(StartUpStage stage) { return MakeInOrder(StartUpObjects(stage)); }

std::vector<StartUpStep> StartUpOrder()
{
    std::vector<StartUpStep> all;
    for (StartUpStage stage : {StartUpStage::Reactor, StartUpStage::Buses, StartUpStage::Devices,
                               StartUpStage::SdiClocks, StartUpStage::Logic, StartUpStage::Player,
                               StartUpStage::Publisher, StartUpStage::Service}) {
        const std::vector<StartUpStep>& steps = StartUpObjects(stage);
        all.insert(all.end(), steps.begin(), steps.end());
    }
    return all;
}

} // namespace rackd
