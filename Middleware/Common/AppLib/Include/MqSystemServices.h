#pragma once
// The system services' documents: one JSON object per message, written by
// the unit's system services (tools/unit's services stand-in:
// ServiceCommand.cpp) and read by the front panels. The menu's requests to
// them use the same keys.

// "AppNotification" (kTopicAppNotification): a notice the panels show
// (cJsonParseNotifMessages).
namespace mqnotification {

constexpr const char* kLevel = "Level"; // 20 information, 30 warning, 40 error, 50 critical
constexpr const char* kTitle = "Title";
constexpr const char* kMsg = "Msg";
constexpr const char* kShortMessage = "ShortMessage";
constexpr const char* kOnMetersPage = "OnMetersPage";
constexpr const char* kDisplayTimeSecs = "DisplayTimeSecs";

} // namespace mqnotification

// "SysNetworkSettings" (kTopicSysNetworkSettings): the management
// interface's settings (the menu's cJsonParseSysNetwork); the menu's
// "FpReqNetworkSettings" asks for a change with the same keys.
namespace mqnetwork {

constexpr const char* kIface = "Iface";
constexpr const char* kMac = "Mac";
constexpr const char* kIpAddress = "IpAddress";
constexpr const char* kNetmask = "Netmask";
constexpr const char* kGateway = "Gateway";
constexpr const char* kDns = "Dns";
constexpr const char* kDhcp = "Dhcp"; // boolean

} // namespace mqnetwork

// "SysSoftwareSettings" (kTopicSysSoftwareSettings): the installed system
// (the menu's cJsonParseSysInfo).
namespace mqsysinfo {

constexpr const char* kSystemVersion = "SystemVersion";
constexpr const char* kValidState = "ValidState";
constexpr const char* kCards = "Cards"; // an array of the cards' objects
// A card's object: its identity as expected (kQpnInfo) and as read from its
// memory (kHwInfo), each an object of the part number and revisions.
constexpr const char* kQpnInfo = "QpnInfo";
constexpr const char* kHwInfo = "HwInfo";
constexpr const char* kCardType = "CardType";
constexpr const char* kQpn = "Qpn";
constexpr const char* kAssyRev = "AssyRev";
constexpr const char* kArtRev = "ArtRev";
constexpr const char* kPcieSlavePresent = "PcieSlavePresent";
constexpr const char* kCardVersion = "Version";

} // namespace mqsysinfo

// "SiSystemUpdate" (kTopicSiSystemUpdate): the installer's state and
// messages (cJsonParseSystemUpdate); the menu's "FpSystemUpdate" asks with
// kTask.
namespace mqsysupdate {

constexpr const char* kVersionOnUnit = "VersionOnUnit"; // an object of the two below
constexpr const char* kVersion = "Version";
constexpr const char* kVersionFloat = "VersionFloat";
constexpr const char* kAvailablePackages = "AvailablePackages"; // an array of the package keys' objects
constexpr const char* kPackageDesc = "PackageDesc";
constexpr const char* kPackageFileName = "PackageFileName";
constexpr const char* kPackageVersion = "PackageVersion";
constexpr const char* kMessage = "Message";
// A number; the record keeps its low 8 bits (lower case, unlike the menu
// information's mqappsettings::kPasscode).
constexpr const char* kPasscode = "passcode";
constexpr const char* kTask = "Task";
constexpr const char* kTaskGetPackages = "GetPackages";
constexpr const char* kTaskApplyPackage = "ApplyPackage";
constexpr const char* kPackage = "Package"; // with kTaskApplyPackage

} // namespace mqsysupdate
