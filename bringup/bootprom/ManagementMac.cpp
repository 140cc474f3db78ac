/*
 * Checks a MAC text and, if the interface does not have it yet, sets it through an external
 * command. Apply runs the tests from cheap to costly: Parse, IsUnicast, comparison with the
 * present address, then the command. The later steps rely on Parse having fixed the text's length.
 */
#include "ManagementMac.h"

#include "HexDigit.h"
#include "NetworkUtils.h"
#include "OvrelEepromConfig.h"
#include "Plat.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

Logger* cManagementMac::mpLogger = nullptr;
// The start-up program's record of what it did is its debug lines.
LogLevel_e cManagementMac::mLogLevel = MsgLevel_Debug;

namespace {

constexpr size_t kMacText = 17; // "xx:xx:xx:xx:xx:xx"
constexpr uint8_t kGroupBit = 0x01; // I/G bit of the first octet (IEEE 802)

} // namespace

bool cManagementMac::Parse(const char* text, uint8_t mac[6])
{
    if (text == nullptr || std::strlen(text) != kMacText)
        return false;
    for (size_t i = 0; i < 6; ++i) {
        // Each octet takes three characters, so octet 2 starts at index 6; the digits '3' and 'f'
        // give 3 << 4 | 15 = 0x3F. After the last octet p[2] is the terminator, hence no colon
        // test there.
        const char* p = text + 3 * i;
        const int hi = HexDigit(p[0]), lo = HexDigit(p[1]);
        if (hi < 0 || lo < 0 || (i < 5 && p[2] != ':'))
            return false;
        mac[i] = uint8_t(hi << 4 | lo);
    }
    return true;
}

bool cManagementMac::IsUnicast(const uint8_t mac[6])
{
    static const uint8_t kZero[6] = {};
    // Broadcast needs no test of its own: its first octet 0xFF has the group bit set.
    return (mac[0] & kGroupBit) == 0 && std::memcmp(mac, kZero, sizeof kZero) != 0;
}

cManagementMac::Outcome cManagementMac::Apply(const char* macText, const char* interfaceName)
{
    mpLogger = Logger::GetInstance();
    uint8_t mac[6];
    if (!Parse(macText, mac)) {
        SITE_ERROR("Management MAC from the EEPROM is malformed; %s keeps its address.", interfaceName);
        return Outcome::Refused;
    }
    if (!IsUnicast(mac)) {
        SITE_ERROR("Management MAC is not a unicast address; %s keeps its address.", interfaceName);
        return Outcome::Refused;
    }
    char current[kMacText + 1] = {};
    // Compares 18 bytes, terminator included, which Parse has shown macText to hold. If the
    // present address cannot be read, the command runs anyway.
    if (!GetMacStringFromIoctl(current, interfaceName) && std::memcmp(current, macText, sizeof current) == 0) {
        SITE_DEBUG("Mac Address of interface same as in eeprom ");
        return Outcome::AlreadySet;
    }
    const std::vector<std::string> argv{"ip", "link", "set", interfaceName, "address", macText};
    // The MAC comes from the EEPROM's protected area: logged masked.
    std::string command;
    for (const std::string& a : argv)
        command += (command.empty() ? "" : " ") + (a == macText ? std::string(OvrelEepromConfig::kProtectedText) : a);
    const int status = plat::RunCommand(argv);
    // Saved at once, since the logging below may change errno.
    const int err = errno;
    SITE_DEBUG("Executed command = %s.", command.c_str());
    if (status == 0)
        return Outcome::Applied;
    if (status < 0)
        SITE_ERROR("Command '%s' could not be started: %s.", command.c_str(), std::strerror(err));
    else
        SITE_ERROR("Command '%s' failed with exit status %d.", command.c_str(), status);
    return Outcome::CommandFailed;
}
