#pragma once
// The video input shown and streamed (a preset's "VideoSource").

#include "SettingsTypes.h"

#include <rapidjson/fwd.h>

#include <string>

class cVideoSource
{
public:
    cVideoSource();

    SysInputType_e GetVideoInputType() const { return mVideoInputType; }
    void SetVideoInputType(SysInputType_e type) { mVideoInputType = type; }
    SysIOConnectorType_e GetVideoConnectorType() const { return mVideoConnectorType; }
    void SetVideoConnectorType(SysIOConnectorType_e type) { mVideoConnectorType = type; }
    int GetVideoSlot() const { return miVideoSlot; }
    void SetVideoSlot(int slot) { miVideoSlot = slot; }
    int GetVideoCage() const { return miVideoCage; }
    void SetVideoCage(int cage) { miVideoCage = cage; }
    int GetVideoInputNo() const { return miVideoInputNo; }
    void SetVideoInputNo(int input) { miVideoInputNo = input; }
    int GetVideoPair() const { return miVideoPair; }
    void SetVideoPair(int pair) { miVideoPair = pair; }
    const char* GetVideoInputTypeStr() const { return msVideoInputType.c_str(); }
    void SetVideoInputTypeStr(const std::string& text) { msVideoInputType = text; }
    const char* GetVideoConnectorTypeStr() const { return msVideoConnectorType.c_str(); }
    void SetVideoConnectorTypeStr(const std::string& text) { msVideoConnectorType = text; }
    const char* GetStreamBitRateStr() const { return msStreamBitRate.c_str(); }
    void SetStreamBitRateStr(const std::string& text) { msStreamBitRate = text; }
    const char* GetStreamResolutionStr() const { return msStreamResolution.c_str(); }
    void SetStreamResolutionStr(const std::string& text) { msStreamResolution = text; }

    // False when value is not an object; absent keys keep their values.
    // "StreamBitRate" may be a string or an unsigned number.
    bool ParseVideo(const rapidjson::Value& value);
    // Types, numbers, bit rate and resolution back to their defaults; the two
    // type texts stay.
    void ResetVideo();

private:
    SysInputType_e mVideoInputType;
    SysIOConnectorType_e mVideoConnectorType;
    int miVideoSlot;
    int miVideoCage;
    int miVideoInputNo;
    int miVideoPair;
    std::string msVideoInputType;
    std::string msVideoConnectorType;
    std::string msStreamBitRate;
    std::string msStreamResolution;
};
