/*
 * Turns raw page images into the fields of a cage's record. The controller and program parsers
 * check the page id and contents before they touch the record, so a rejected page changes nothing.
 * Ids read from a page are looked up in the cage's configuration tables, and an id without a row
 * gets placeholder texts instead of failing the page. The vitals have no reject path: they pass
 * through the caller's monitor, which is then copied whole into the record.
 */
#include "SfpPageParser.h"

#include "NetworkUtils.h"
#include "Sfp.h"
#include "SfpLog.h"
#include "SfpPageLayout.h"
#include "SfpStates.h"
#include "Utilities.h"

#include <cmath>

using namespace sfppage;

namespace {

// 255 marks an empty slot, which ReadPersonality turns into the "Empty" record. One id from 17 to
// 254 is enough to reject the whole program page.
bool ValidElementId(uint8_t id) { return id <= 16 || id == 255; }

// The first matching row wins; the result points into cage's table, or is null when no row
// matches.
const SfpApprFpgaSw_s* FindFunction(const SfpCageConfig& cage, uint32_t id)
{
    for (int i = 0; i < cage.fpgaFunctionCount; ++i)
        if (cage.fpgaFunctions[i].functionId == id)
            return &cage.fpgaFunctions[i];
    return nullptr;
}

const SfpApprPers_s* FindPersonality(const SfpCageConfig& cage, uint32_t id)
{
    for (int i = 0; i < cage.personalityCount; ++i)
        if (cage.personalities[i].id == id)
            return &cage.personalities[i];
    return nullptr;
}

// The id is saved before the record is zeroed, so the placeholder still shows which function the
// module reported.
void UnknownFunction(SfpApprFpgaSw_s* fpga)
{
    const uint32_t id = fpga->functionId;
    SfpZero(*fpga);
    fpga->functionId = id;
    SfpSetText(fpga->partNumber, "N/A");
    SfpSetText(fpga->descrShort, "Unknown");
    SfpSetText(fpga->descrLong, "Unknown");
}

// d points at one slot of seven bytes: id, major version, minor version and a four-byte tag. For
// the slot at 0x88 the tag is at 0x8B to 0x8E.
void ReadPersonality(SfpApprPers_s* pers, const uint8_t* d, const SfpCageConfig& cage)
{
    // The early return skips the assignments at the end, so an empty slot gets id 0 rather than
    // 255.
    if (d[0] == 255) {
        SfpEmptyPersonality(pers);
        return;
    }
    const SfpApprPers_s* row = FindPersonality(cage, d[0]);
    if (row != nullptr) {
        SfpCopy(*pers, *row);
    } else {
        SfpZero(*pers);
        SfpSetText(pers->descrShort, "Unknown");
        SfpSetText(pers->descrLong, "Unknown");
    }
    // The module's own id, version and tag replace whatever the table row held in these fields.
    pers->id = d[0];
    pers->versionMajor = d[1];
    pers->versionMinor = d[2];
    pers->tag = Be32(d + 3);
}

} // namespace

void SfpEmptyPersonality(SfpApprPers_s* pers)
{
    SfpZero(*pers);
    SfpSetText(pers->descrShort, "Empty");
    SfpSetText(pers->descrLong, "Empty");
}

int ParseIpStatus(IpStatusBinary_s* out, const uint8_t* page)
{
    SFP_LOG_AS_CAGE;
    char mask[16];
    CreateIpStringFromBytes(mask, page + kIpNetmaskCurrent);
    if (!NetmaskIsValid(mask)) {
        SFP_ERROR("Invalid netmask: %s\\n", mask);
        return 1;
    }
    SfpZero(*out);
    std::memcpy(out->netmask, page + kIpNetmaskCurrent, 4);
    // The name field is 17 bytes without a terminator: trim a terminated copy.
    uint8_t name[kIpHostNameLen + 1] = {};
    std::memcpy(name, page + kIpHostName, kIpHostNameLen);
    SfpSetText(out->hostName, DataToString(name, sizeof name));
    std::memcpy(out->mac, page + kIpMac, 6);
    std::memcpy(out->ip, page + kIpAddressCurrent, 4);
    std::memcpy(out->gateway, page + kIpGatewayCurrent, 4);
    // Bit 7 says DHCP is on, and bits 6 and 5 must then hold 2 for success. 0xC0 gives dhcp 1 and
    // dhcpSuccess 1; 0xA0 gives 1 and 0; 0x40 gives 0 and 0.
    const uint8_t dhcp = page[kDhcp];
    out->dhcp = (dhcp & 0x80) ? 1 : 0;
    out->dhcpSuccess = (dhcp & 0x80) && ((dhcp >> 5) & 0x03) == 2 ? 1 : 0;
    return 0;
}

int ParseControllerPage(SfpCageInfo_s* info, const uint8_t* page, const SfpCageConfig& cage)
{
    SFP_LOG_AS_CAGE;
    if (page == nullptr || info == nullptr) {
        SFP_ERROR("Invalid Argument pCage in ParseControllerPage \\n");
        return 1;
    }
    if (page[kSfpRegPageId] != SFP_PAGE_CONTROLLER) {
        SFP_ERROR("Wrong page indicated in ParseControllerPage(): 0x%02x.\\n", page[kSfpRegPageId]);
        return 1;
    }
    // Parsed into a local first, so a bad netmask returns before fpgaSw or ipStatus in the record
    // changes.
    IpStatusBinary_s ip;
    if (ParseIpStatus(&ip, page) != 0)
        return 1;
    const SfpApprFpgaSw_s* row = FindFunction(cage, page[kFpgaFunction]);
    if (row != nullptr) {
        SfpCopy(info->fpgaSw, *row);
    } else {
        UnknownFunction(&info->fpgaSw);
        // A known function leaves diagOk as it was.
        info->hw.diagOk = 0;
    }
    SfpCopy(info->ipStatus, ip);
    return 0;
}

int ParseProgramPage(SfpCageInfo_s* info, const uint8_t* page, const SfpCageConfig& cage)
{
    SFP_LOG_AS_CAGE;
    if (page == nullptr || info == nullptr) {
        SFP_ERROR("Invalid Argument pCage in ParseProgramPage \\n");
        return 1;
    }
    if (page[kSfpRegPageId] != SFP_PAGE_PROGRAM) {
        SFP_ERROR("Wrong page indicated in ParseProgramPage(): 0x%02x.\\n", page[kSfpRegPageId]);
        return 1;
    }
    bool valid = true;
    // The extra last pass checks the active index. The loop does not stop at a bad id, so each one
    // is logged before the page is rejected.
    for (int i = 0; i <= kSfpPersonalities; ++i) {
        const uint8_t id = i < kSfpPersonalities ? page[kPers[i]] : page[kCurPersIndex];
        if (!ValidElementId(id)) {
            SFP_ERROR("INVALID Element ID: %02x for index %d\\n", id, i);
            valid = false;
        }
    }
    if (!valid)
        return 1;
    for (int i = 0; i < kSfpPersonalities; ++i)
        ReadPersonality(&info->personalities[i], page + kPers[i], cage);
    info->activePersonality = page[kCurPersIndex];
    return 0;
}

void ParseVitals(SfpCageInfo_s* info, SfpHwVitals_s* monitor, const uint8_t* halfPage)
{
    // The upper four bits are the high and low flags of temperature and supply voltage in
    // SFF-8472; the other flags in the byte are dropped.
    monitor->alarmFlags = halfPage[kAlarmFlags] & 0xF0;
    monitor->warningFlags = halfPage[kWarningFlags] & 0xF0;
    // Temperature is signed, in 1/256 degree: 0x1980 is 25.5 and rounds to 26. Without the int16_t
    // cast 0xFF00 would read as 255 instead of -1. Supply is in units of 100 microvolts: 33000
    // gives 3300 mV.
    const double celsius = int16_t(Be16(halfPage + kTemperature)) / 256.0;
    const double millivolts = Be16(halfPage + kSupply) * 0.1;
    monitor->temperature.Update(int(std::lround(celsius)));
    monitor->supply.Update(int(std::lround(millivolts)));
    monitor->warning = monitor->warningFlags != 0 ? 1 : 0;
    monitor->alarm = monitor->alarmFlags != 0 ? 1 : 0;
    SfpCopy(info->vitals, *monitor);
}
