/*
 * Records the requested display settings and passes them to an HDMI transmitter when one exists.
 * Reset replaces the transmitter through the installed factory and takes the hot-plug flag and
 * interrupt count afresh. SetColorSpace filters out unknown and repeated requests, then calls
 * ApplyColorSpace, which does nothing without a transmitter. The settings therefore remain
 * readable through the getters even where no transmitter is ever made.
 */
#include "HdmiHandler.h"

#include "Adv7511.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMisc.h"
#include "Singleton.h"

#include <cstring>

Logger* cHdmiHandler::mpLogger = nullptr;
LogLevel_e cHdmiHandler::mLogLevel = MsgLevel_Warn;
cFpgaMisc* cHdmiHandler::mpFpgaMisc = nullptr;
cFpgaLcdControlReg* cHdmiHandler::mpLcdControl = nullptr;

cHdmiHandler::cHdmiHandler()
{
    mpLogger = Logger::GetInstance();
    mpFpgaMisc = cFpgaMisc::GetInstance();
    mpLcdControl = cFpgaLcdControlReg::GetInstance();
}

cHdmiHandler::~cHdmiHandler() = default;

cHdmiHandler* cHdmiHandler::GetInstance()
{
    return cSingleton<cHdmiHandler>::GetOrCreate([] { return new cHdmiHandler(); }, [](const char* what) {
        SITE_ERROR("Exception in cHdmiHandler::GetInstance%s.", what);
    });
}

cHdmiHandler* cHdmiHandler::Existing() { return cSingleton<cHdmiHandler>::Existing(); }

void cHdmiHandler::DeleteInstance() { cSingleton<cHdmiHandler>::Delete(); }

void cHdmiHandler::Reset(int displayMode)
{
    // The old transmitter is destroyed before the factory runs, so two never exist side by side.
    mpTransmitter.reset();
    if (mFactory)
        mpTransmitter = mFactory();
    // Stored ahead of the early return, so the display mode is kept without a transmitter too.
    miDisplayMode = displayMode;
    mbHpd = false;
    if (!mpTransmitter)
        return;
    mbHpd = mpTransmitter->IsMonitorPresent(true);
    if (mpTransmitter->AcknowledgeInterrupts(cAdv7511::kIntHpd) != 0)
        SITE_WARN("Unable to acknowledge the HDMI hot-plug interrupt.");
    int count = 0;
    // Set to 0 again on failure, so the result does not depend on what a failed read left in
    // count.
    if (mpFpgaMisc == nullptr || mpFpgaMisc->ReadHdmiIrqCount(&count) != 0)
        count = 0;
    miInterruptCount = count;
}

void cHdmiHandler::SetColorSpace(bool display, bool useEdid, const char* pixelFormat)
{
    if (pixelFormat == nullptr)
        return;
    // The text is decoded before a member changes, so an unknown format leaves the earlier
    // settings whole.
    int format;
    if (std::strcmp(pixelFormat, "RGB") == 0)
        format = kPixelRgb;
    else if (std::strcmp(pixelFormat, "YCbCr444") == 0)
        format = kPixelYCbCr444;
    else if (std::strcmp(pixelFormat, "YCbCr422") == 0)
        format = kPixelYCbCr422;
    else
        return;
    const uint8_t displayValue = display ? 1 : 0;
    // The defaults (display 0, no EDID, RGB) are also a valid request. Without mbSettingsRecorded,
    // a first call with just these values would be taken for a repeat and never applied.
    if (mbSettingsRecorded && displayValue == muDisplay && useEdid == mbUseEdid && format == miPixelFormat)
        return;
    muDisplay = displayValue;
    mbUseEdid = useEdid;
    miPixelFormat = format;
    mbSettingsRecorded = true;
    ApplyColorSpace();
}

void cHdmiHandler::ApplyColorSpace()
{
    if (!mpTransmitter)
        return;
    mpTransmitter->SetForce(!mbUseEdid);
    const bool edid = mbUseEdid;
    // With the EDID in use all three flags are cleared. Without it, miPixelFormat matches one
    // constant, so one flag is set and the other two drop an earlier choice.
    mpTransmitter->SetRgb(!edid && miPixelFormat == kPixelRgb);
    mpTransmitter->SetYCbCr444(!edid && miPixelFormat == kPixelYCbCr444);
    mpTransmitter->SetYCbCr422(!edid && miPixelFormat == kPixelYCbCr422);
}

void cHdmiHandler::ClearStatus()
{
    for (int& s : miStatus)
        s = 0;
}

const char* cHdmiHandler::StateName(HdmiMonitorState_e state)
{
    static const char* const kNames[] = {
        "WX_HDMI_SMS_UNKNOWN",
        "WX_HDMI_SMS_CREATE",
        "WX_HDMI_SMS_WAIT_FOR_HPD",
        "WX_HDMI_SMS_INIT",
        "WX_HDMI_SMS_RECEIVE_EDID",
        "WX_HDMI_SMS_HDMI_CONFIG",
        "WX_HDMI_SMS_WAIT_FOR_HDMI_CONFIG",
        "WX_HDMI_SMS_HDMI_TMDS_POWERUP",
        "WX_HDMI_SMS_WAIT_FOR_TMDS_POWERUP",
        "WX_HDMI_SMS_HDMI_SEND_AVI_FRAME",
        "WX_HDMI_SMS_WAIT_FOR_AVI_FRAME_SEND",
        "WX_HDMI_SMS_HDMI_SEND_AUDIO_FRAME",
        "WX_HDMI_SMS_MONITOR_CHANGES",
    };
    // The names are indexed by the enum value, so a new state needs its name at the same position
    // and the upper bound moved along. Values outside the table give the UNKNOWN name.
    const int i = int(state);
    return i >= 0 && i <= int(WX_HDMI_SMS_MONITOR_CHANGES) ? kNames[i] : "WX_HDMI_SMS_UNKNOWN";
}

void cHdmiHandler::PrintState()
{
    SITE_INFO("HDMI MONITOR: %s -> %s.   HPD %d, InterruptCounter:%d ", StateName(mePrevState), StateName(meState),
              int(mbHpd), miInterruptCount);
}
