#pragma once
// Parsers of the pages that fill a cage's information record: the controller
// page (IP status and logic function), the program page (personalities) and
// the diagnostic half page (vitals). They log through cSfp's logger.
// Results: 0 when the record was updated, 1 when it was left as it was.

#include "SfpCageInfo.h"

// Controller page 0x84. An invalid netmask leaves the whole record as it was.
[[nodiscard]] int ParseControllerPage(SfpCageInfo_s* info, const uint8_t* page, const SfpCageConfig& cage);
// The IP status part of the controller page (netmask, host name, MAC,
// address, gateway, DHCP): 1 (out untouched, logged) for an invalid netmask.
[[nodiscard]] int ParseIpStatus(IpStatusBinary_s* out, const uint8_t* page);
// Program page 0xFA. Any element id or active index outside 0..16 and 255
// leaves the record as it was.
[[nodiscard]] int ParseProgramPage(SfpCageInfo_s* info, const uint8_t* page, const SfpCageConfig& cage);
// Diagnostic half page (SFF-8472 A2h lower 128 bytes): updates the cage's
// monitors and copies them into info.
void ParseVitals(SfpCageInfo_s* info, SfpHwVitals_s* monitor, const uint8_t* halfPage);

// {all zero, "Empty", "Empty"}.
void SfpEmptyPersonality(SfpApprPers_s* pers);
