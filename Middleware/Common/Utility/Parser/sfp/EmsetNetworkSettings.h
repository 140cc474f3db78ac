#pragma once
// The network settings of one SFP IP flow ("NetworkSettings").

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

class cEmsetNetworkSettings
{
public:
    cEmsetNetworkSettings() { ResetNetworkSettings(); }

    bool GetEnableIGMP() const { return mbEnableIGMP; }
    void SetEnableIGMP(bool on) { mbEnableIGMP = on; }
    uint32_t GetDestinationPort() const { return mlDestinationPort; }
    void SetDestinationPort(uint32_t port) { mlDestinationPort = port; }
    uint32_t GetSourcePort() const { return mlSourcePort; }
    void SetSourcePort(uint32_t port) { mlSourcePort = port; }
    uint32_t GetVLANTag() const { return mlVLANTag; }
    void SetVLANTag(uint32_t tag) { mlVLANTag = tag; }
    // Text setters take a zero-terminated text; null empties the field.
    const char* GetSourceIP() const { return msSourceIP.c_str(); }
    void SetSourceIP(const char* ip) { msSourceIP = ip != nullptr ? ip : ""; }
    const char* GetIGMPSrcIP() const { return msIGMPSrcIP.c_str(); }
    void SetIGMPSrcIP(const char* ip) { msIGMPSrcIP = ip != nullptr ? ip : ""; }
    const char* GetDestinationIP() const { return msDestinationIP.c_str(); }
    void SetDestinationIP(const char* ip) { msDestinationIP = ip != nullptr ? ip : ""; }

    // False when value is not an object; absent keys keep their values.
    bool ParseNetworkSettings(const rapidjson::Value& value);
    void ResetNetworkSettings();

private:
    bool mbEnableIGMP;
    uint32_t mlDestinationPort;
    uint32_t mlSourcePort;
    uint32_t mlVLANTag;
    std::string msSourceIP;
    std::string msIGMPSrcIP;
    std::string msDestinationIP;
};
