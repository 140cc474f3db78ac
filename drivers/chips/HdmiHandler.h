#pragma once
// The hardware manager's HDMI output object: keeps the requested display
// settings (display selection, use of the monitor's EDID, pixel format
// "RGB" / "YCbCr444" / "YCbCr422"), the monitor state and the HDMI interrupt
// count. No transmitter driver is attached on this board, so the settings
// are recorded and not sent anywhere; nothing here fails.
// Process-wide singleton; reactor thread only.

#include "LogSite.h"

#include <cstdint>

class cFpgaLcdControlReg;
class cFpgaMisc;

enum HdmiMonitorState_e {
    WX_HDMI_SMS_UNKNOWN = 0,
    WX_HDMI_SMS_CREATE = 1,
    WX_HDMI_SMS_WAIT_FOR_HPD = 2,
    WX_HDMI_SMS_INIT = 3,
    WX_HDMI_SMS_RECEIVE_EDID = 4,
    WX_HDMI_SMS_HDMI_CONFIG = 5,
    WX_HDMI_SMS_WAIT_FOR_HDMI_CONFIG = 6,
    WX_HDMI_SMS_HDMI_TMDS_POWERUP = 7,
    WX_HDMI_SMS_WAIT_FOR_TMDS_POWERUP = 8,
    WX_HDMI_SMS_HDMI_SEND_AVI_FRAME = 9,
    WX_HDMI_SMS_WAIT_FOR_AVI_FRAME_SEND = 10,
    WX_HDMI_SMS_HDMI_SEND_AUDIO_FRAME = 11,
    WX_HDMI_SMS_MONITOR_CHANGES = 12,
};

class cHdmiHandler
{
public:
    static constexpr int kPixelRgb = 0;
    static constexpr int kPixelYCbCr444 = 1;
    static constexpr int kPixelYCbCr422 = 2;
    static constexpr int kStatusWords = 5;

    static cHdmiHandler* GetInstance();
    static void DeleteInstance();

    // Stores the display mode and clears the hot-plug flag.
    void Reset(int displayMode);
    // Stores and applies the settings when they differ from the stored ones
    // (the first call always does); a null or unknown pixel format text
    // changes nothing.
    void SetColorSpace(bool display, bool useEdid, const char* pixelFormat);
    void ApplyColorSpace();
    void ClearStatus();
    void SetInput(int) {}
    void PrintState();

    static const char* StateName(HdmiMonitorState_e state);

    bool HasSettings() const { return mbSettingsRecorded; }
    uint8_t GetDisplay() const { return muDisplay; }
    bool GetUseEdid() const { return mbUseEdid; }
    int GetPixelFormat() const { return miPixelFormat; }
    int GetDisplayMode() const { return miDisplayMode; }
    bool GetHpd() const { return mbHpd; }
    int GetApplyCount() const { return miApplyCount; }
    int GetStatusWord(int i) const { return miStatus[i]; }

    SITE_LOG_MEMBERS

private:
    cHdmiHandler();

    static cHdmiHandler* mpInstance;
    static cFpgaMisc* mpFpgaMisc;
    static cFpgaLcdControlReg* mpLcdControl;

    HdmiMonitorState_e meState = WX_HDMI_SMS_WAIT_FOR_HPD;
    HdmiMonitorState_e mePrevState = WX_HDMI_SMS_UNKNOWN;
    bool mbHpd = false;
    int miStatus[kStatusWords] = {};
    int miDisplayMode = 0;
    int miInterruptCount = 0;
    uint8_t muDisplay = 0;
    bool mbUseEdid = false;
    int miPixelFormat = kPixelRgb;
    bool mbSettingsRecorded = false;
    int miApplyCount = 0;
};
