#pragma once
// Which packet fields the receive filter of an SFP flow compares ("Filter").

#include <rapidjson/fwd.h>

class cEmsetFilter
{
public:
    cEmsetFilter() { ResetFilter(); }

    bool GetVLAN() const { return mbVLAN; }
    void SetVLAN(bool on) { mbVLAN = on; }
    bool GetDSTMac() const { return mbDSTMac; }
    void SetDSTMac(bool on) { mbDSTMac = on; }
    bool GetDSTPort() const { return mbDSTPort; }
    void SetDSTPort(bool on) { mbDSTPort = on; }
    bool GetDSTIP() const { return mbDSTIP; }
    void SetDSTIP(bool on) { mbDSTIP = on; }
    bool GetSrcPort() const { return mbSrcPort; }
    void SetSrcPort(bool on) { mbSrcPort = on; }
    bool GetSrcIP() const { return mbSrcIP; }
    void SetSrcIP(bool on) { mbSrcIP = on; }

    // False when value is not an object; flags only from bools, absent ones
    // keep their values.
    bool ParseFilter(const rapidjson::Value& value);
    void ResetFilter();
    void PrintFilter() const;

private:
    bool mbVLAN;
    bool mbDSTMac;
    bool mbDSTPort;
    bool mbDSTIP;
    bool mbSrcPort;
    bool mbSrcIP;
};
