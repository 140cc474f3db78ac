#pragma once
// The hardware information: one JSON object per board. Rackd publishes the
// main board's on "HwmVersionInfo" (kTopicHwmVersionInfo, cHwVersionInfo);
// the boot program writes the same identity into the hardware-information
// file (cHwInfoFile); the application server gathers the boards' documents
// into "AppHwInformation" (kHwInformation, kMainBoard the main board), which
// the menu reads (cJsonParseHwInfo). A board's SFP cages use the keys of
// MqSfp.h (kSfpInfo, kPresent, kSoftwareDefined, kPersonality, kNetworkConfig).

namespace mqhwinfo {

constexpr const char* kHwInformation = "HwInformation"; // the gathered form: boards by number
constexpr const char* kMainBoard = "0"; // kHwInformation's member of the main board (slot 0)
constexpr const char* kSerialNumber = "SerialNumber";
constexpr const char* kBootId = "BootId";
constexpr const char* kManagementMac = "ManagementMac";
constexpr const char* kPcbInfo = "PcbInfo"; // the boards' records by name, and kOptionCard
constexpr const char* kQpn = "QPN";
constexpr const char* kAssyRev = "AssyRev";
constexpr const char* kArtRev = "ArtRev";
constexpr const char* kOptionCard = "OptionCard";
constexpr const char* kCapabilities = "Capabilities"; // "<connector>.<input type>" texts
constexpr const char* kFpgaVersion = "FpgaVersion";
constexpr const char* kHwmVersion = "HwmVersion";
constexpr const char* kModulePresent = "ModulePresent";
constexpr const char* kSlot = "Slot";

// A cage's module, beside the keys of MqSfp.h.
constexpr const char* kFullyApproved = "Fully Approved";
constexpr const char* kHwInfo = "Hw Info";
constexpr const char* kFpga = "Fpga";
constexpr const char* kActivePers = "Active Pers";
constexpr const char* kHwApproved = "Hw Approved";
constexpr const char* kSwApproved = "Sw Approved";
constexpr const char* kTamskPn = "Tamsk Pn";
constexpr const char* kVendorName = "Vendor Name";
constexpr const char* kVendorPn = "Vendor Pn";
constexpr const char* kVendorRev = "Vendor Rev";
constexpr const char* kDescrShort = "Descr Short";
constexpr const char* kDescrLong = "Descr Long";
constexpr const char* kFpgaFunction = "Fpga Function";

// "HwmZORVIKOptCardInfo" (kTopicHwmZORVIKOptCardInfo): whether the option
// card is the analysis card, Rackd's one-member object beside its
// "HwmVersionInfo" (cHwVersionInfo::PublishOptCardInfo).
constexpr const char* kDetected = "Detected"; // boolean

} // namespace mqhwinfo
