#pragma once
// The unit's network and software information from the system settings
// service ("SysNetworkSettings", "SysSoftwareSettings"), as the network and
// system information pages get them. Every text field is terminated: a
// longer text is cut to the field's size minus one.

#include <cstdint>

struct IpStatusString_s
{
    char Iface[17];
    char Mac[18];
    char IpAddress[16];
    char Netmask[16];
    char Gateway[16];
    char Dns[16];
    uint8_t Dhcp; // 1 = DHCP
    uint8_t OriginFromFp;
};

constexpr int kSystemInfoMaxCards = 5;

struct CardInfo_s
{
    char CardType[32];
    char Qpn[12];
    char AssyRev[12];
    char ArtRev[12];
    uint8_t ValidState;
    char Version[12];
    uint8_t PcieSlavePresent;
};

struct CardHwInfo_s
{
    char Qpn[12];
    char AssyRev[12];
    char ArtRev[12];
};

struct SystemInfo_s
{
    char SystemVersion[32];
    uint8_t ValidState;
    char IpAddress[16]; // of the last network record
    int32_t CardCount;  // 0..kSystemInfoMaxCards
    CardInfo_s Cards[kSystemInfoMaxCards];
    CardHwInfo_s CardHwInfo[kSystemInfoMaxCards];
};
