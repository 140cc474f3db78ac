#pragma once
// The hardware manager's HDMI output object: keeps the requested display
// settings (display selection, use of the monitor's EDID, pixel format
// "RGB" / "YCbCr444" / "YCbCr422"), the monitor state and the HDMI interrupt
// count, and owns the transmitter when there is one. The board's programs
// create none, so there the settings are only recorded; nothing here fails.
// Process-wide singleton (cSingleton); reactor thread only.

#include "LogSite.h"
#include "Timer.h"

#include <cstdint>
#include <functional>
#include <memory>

class cAdv7511;
class cFpgaLcdControlReg;
class cFpgaMisc;
template <class T> class cSingleton;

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

    using TransmitterFactory = std::function<std::unique_ptr<cAdv7511>()>;

    static cHdmiHandler* GetInstance();
    // The instance or null; never creates.
    static cHdmiHandler* Existing();
    static void DeleteInstance();

    cHdmiHandler(const cHdmiHandler&) = delete;
    cHdmiHandler& operator=(const cHdmiHandler&) = delete;
    ~cHdmiHandler();

    // Deletes the transmitter, stores the display mode and clears the
    // hot-plug flag. With a factory installed, a new transmitter is made
    // and the reset goes on: monitor presence (waiting for monitor sense)
    // becomes the hot-plug flag, the HPD interrupt is acknowledged and the
    // HDMI interrupt count is read from the logic (0 when it cannot be).
    void Reset(int displayMode);
    // Stores and applies the settings when they differ from the stored ones
    // (the first call always does); a null or unknown pixel format text
    // changes nothing.
    void SetColorSpace(bool display, bool useEdid, const char* pixelFormat);
    // Hands the settings to the transmitter, when there is one: the force
    // flag (ignore the EDID) unless the EDID is to be used, else exactly one
    // of the RGB / YCbCr444 / YCbCr422 flags.
    void ApplyColorSpace();
    void ClearStatus();
    void SetInput(int) {}
    void PrintState();

    // Where Reset gets a transmitter from; none on the board (the default).
    void SetTransmitterFactory(TransmitterFactory factory) { mFactory = std::move(factory); }

    static const char* StateName(HdmiMonitorState_e state);

    bool HasSettings() const { return mbSettingsRecorded; }
    uint8_t GetDisplay() const { return muDisplay; }
    bool GetUseEdid() const { return mbUseEdid; }
    int GetPixelFormat() const { return miPixelFormat; }
    int GetDisplayMode() const { return miDisplayMode; }
    bool GetHpd() const { return mbHpd; }
    int GetInterruptCount() const { return miInterruptCount; }
    int GetStatusWord(int i) const { return miStatus[i]; }
    HdmiMonitorState_e GetState() const { return meState; }
    cAdv7511* GetTransmitter() const { return mpTransmitter.get(); }
    const cTimer& GetHpdTimer() const { return mHpdTimer; }
    const cTimer& GetStateTimer() const { return mStateTimer; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cHdmiHandler>;
    cHdmiHandler();

    static cFpgaMisc* mpFpgaMisc;
    static cFpgaLcdControlReg* mpLcdControl;

    std::unique_ptr<cAdv7511> mpTransmitter;
    TransmitterFactory mFactory;
    HdmiMonitorState_e meState = WX_HDMI_SMS_WAIT_FOR_HPD;
    HdmiMonitorState_e mePrevState = WX_HDMI_SMS_UNKNOWN;
    // Monitor polling and state time-outs of a running transmitter; stopped.
    cTimer mHpdTimer;
    cTimer mStateTimer;
    bool mbHpd = false;
    int miStatus[kStatusWords] = {};
    int miDisplayMode = 0;
    int miInterruptCount = 0;
    uint8_t muDisplay = 0;
    bool mbUseEdid = false;
    int miPixelFormat = kPixelRgb;
    bool mbSettingsRecorded = false;
};
