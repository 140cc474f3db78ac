#pragma once
// The commands of the stand-in for the GPI command handler, the software
// installer and the settings and notification services ("gpi-volume 40",
// "gpi mute", "notify warning Fan slow", "install-message Copying",
// "resend"), read from a line, and the documents those services publish.

#include <string>

struct ServiceCommand_t
{
    enum class Kind { GpiVolume, Gpi, Notify, InstallMessage, Resend };
    Kind kind = Kind::Resend;
    int value = 0;    // GpiVolume: 0..100 %; Notify: the level (20, 30, 40, 50)
    std::string text; // Gpi: the request's topic; Notify, InstallMessage: the text
};

// True with *command set when the line is a command; otherwise false with
// *error saying what is accepted.
bool ParseServiceCommand(const std::string& line, ServiceCommand_t* command, std::string* error);

// What the settings service tells of the unit's network interface.
struct NetworkInfo_t
{
    std::string iface;
    std::string mac;
    std::string address;
    std::string netmask;
};

// "SysNetworkSettings": a fixed address (no DHCP), no gateway or name server.
std::string NetworkSettingsDocument(const NetworkInfo_t& info);

// "SysSoftwareSettings": the system version, valid, no option card listed.
std::string SoftwareSettingsDocument(const std::string& version);

// "SiSystemUpdate" of the installer: the version on the unit ("1.2.3", its
// number 1.2) and no package to install.
std::string InstalledVersionDocument(const std::string& version);

// "SiSystemUpdate" with a message for the operator.
std::string InstallMessageDocument(const std::string& text);

// "AppNotification" of the given level, shown on the meter pages as well
// for 10 s, its short form the text's first 19 bytes (whole characters).
std::string NotificationDocument(int level, const std::string& text);
