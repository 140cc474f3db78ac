// identity-probe: a second program of a simulated board for the bring-up
// tests. Reads the identity EEPROM through the drivers, as the board's
// long-running programs do, and prints what it found:
//   valid <0|1>
//   internal-mac <mac>
//   boot <failed> <total> <status>
//   board <index> <name>|<part number>|<artwork>|<assembly>
// The management MAC is deciphered content and is not printed.

#include "DeviceManager.h"
#include "OvrelEepromConfig.h"

#include <cstdio>
#include <cstring>

int main()
{
    if (DeviceManagerInit() != 0) {
        std::fprintf(stderr, "identity-probe: I2C buses missing\n");
        return 1;
    }
    OvrelEepromConfig* prom = OvrelEepromConfig::GetInstance();
    if (prom == nullptr) {
        std::fprintf(stderr, "identity-probe: no EEPROM\n");
        return 1;
    }
    char mac[18] = {};
    // An unavailable identity leaves the text empty: printed as it is, for the
    // test to judge beside "valid".
    (void)prom->GetInternalMacString(mac);
    std::printf("valid %d\ninternal-mac %s\nboot %u %u %u\n", prom->IsValid(), mac,
                unsigned(prom->GetFailedBootCount()), unsigned(prom->GetTotalBootCount()),
                unsigned(prom->GetBootStatus()));
    for (int i = 0; i < promlayout::kPcbRecords; ++i) {
        PromPcbInfo_t r;
        if (prom->GetPcbInfo(i, &r) == 0)
            std::printf("board %d %.*s|%.*s|%.*s|%.*s\n", i, int(strnlen(r.name, sizeof r.name)), r.name,
                        int(strnlen(r.qpn, sizeof r.qpn)), r.qpn, int(strnlen(r.artRev, sizeof r.artRev)), r.artRev,
                        int(strnlen(r.assyRev, sizeof r.assyRev)), r.assyRev);
    }
    DeviceManagerDeInit();
    return 0;
}
