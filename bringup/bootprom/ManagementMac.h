#pragma once
// Gives the management Ethernet interface the MAC address stored in the
// identity EEPROM. The address is set by running "ip link set <interface>
// address <mac>" through the platform's command runner (an argument vector,
// never a shell), and only when it is a well-formed unicast address that
// differs from the interface's present one.

#include "LogSite.h"

#include <cstdint>

class cManagementMac
{
public:
    static constexpr const char* kInterface = "eth0";

    enum class Outcome {
        Applied,       // the command ran and succeeded
        AlreadySet,    // the interface has this address already
        Refused,       // malformed, all-zero or multicast: not applied
        CommandFailed, // the command could not run or ended with a failure
    };

    // text: "xx:xx:xx:xx:xx:xx" (hexadecimal digits). False for anything else.
    static bool Parse(const char* text, uint8_t mac[6]);
    // Neither all-zero nor a group (multicast or broadcast) address.
    static bool IsUnicast(const uint8_t mac[6]);

    // Sets the interface's address to macText when that is needed and
    // allowed. Every outcome but AlreadySet and Applied is logged as a fault.
    static Outcome Apply(const char* macText, const char* interfaceName = kInterface);

    SITE_LOG_MEMBERS
};
