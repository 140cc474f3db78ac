#include "HdmiHandler.h"

#include "DriverSingleton.h"
#include "FpgaLcdControlReg.h"
#include "FpgaMisc.h"

#include <cstring>

Logger* cHdmiHandler::mpLogger = nullptr;
LogLevel_e cHdmiHandler::mLogLevel = MsgLevel_Warn;
cHdmiHandler* cHdmiHandler::mpInstance = nullptr;
cFpgaMisc* cHdmiHandler::mpFpgaMisc = nullptr;
cFpgaLcdControlReg* cHdmiHandler::mpLcdControl = nullptr;

cHdmiHandler::cHdmiHandler()
{
    mpLogger = Logger::GetInstance();
    mpFpgaMisc = cFpgaMisc::GetInstance();
    mpLcdControl = cFpgaLcdControlReg::GetInstance();
}

cHdmiHandler* cHdmiHandler::GetInstance()
{
    return SingletonGetOrCreate(
        mpInstance, &DeleteInstance, [] { return new cHdmiHandler(); },
        [](const char* what) { SITE_ERROR("Exception in cHdmiHandler::GetInstance%s.", what); });
}

void cHdmiHandler::DeleteInstance() { SingletonDelete(mpInstance); }

void cHdmiHandler::Reset(int displayMode)
{
    miDisplayMode = displayMode;
    mbHpd = false;
}

void cHdmiHandler::SetColorSpace(bool display, bool useEdid, const char* pixelFormat)
{
    if (pixelFormat == nullptr)
        return;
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
    if (mbSettingsRecorded && displayValue == muDisplay && useEdid == mbUseEdid && format == miPixelFormat)
        return;
    muDisplay = displayValue;
    mbUseEdid = useEdid;
    miPixelFormat = format;
    mbSettingsRecorded = true;
    ApplyColorSpace();
}

// Without a transmitter the settings only wait for one; the count tells how
// often they were applied.
void cHdmiHandler::ApplyColorSpace() { ++miApplyCount; }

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
    const int i = int(state);
    return i >= 0 && i <= int(WX_HDMI_SMS_MONITOR_CHANGES) ? kNames[i] : "WX_HDMI_SMS_UNKNOWN";
}

void cHdmiHandler::PrintState()
{
    SITE_INFO("HDMI MONITOR: %s -> %s.   HPD %d, InterruptCounter:%d ", StateName(mePrevState), StateName(meState),
              int(mbHpd), miInterruptCount);
}
