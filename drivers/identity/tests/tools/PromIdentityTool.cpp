// Writes or reads the unit's identity through the drivers, as one program of
// the board: the identity round trip across processes runs it twice.
//   prom-identity-tool write SERIAL aa:bb:cc:dd:ee:ff
//   prom-identity-tool read
// Exit status 0 on success. Prints what it read (a test tool: real programs
// never print deciphered content).
#include "DeviceManager.h"
#include "OvrelEepromConfig.h"

#include <cstdio>
#include <cstring>

namespace {

int Write(const char* serial, const char* macText)
{
    unsigned b[6];
    uint8_t mac[6];
    if (std::sscanf(macText, "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
        return 2;
    for (int i = 0; i < 6; ++i)
        mac[i] = uint8_t(b[i]);
    OvrelEepromConfig* config = OvrelEepromConfig::GetInstance();
    if (config == nullptr)
        return 1;
    int rc = config->MakeValid(serial, mac);
    rc |= config->WriteProtectedArea();
    rc |= config->FlushClearArea();
    std::printf("written %d\n", rc);
    return rc;
}

int Read()
{
    OvrelEepromConfig* config = OvrelEepromConfig::GetInstance();
    if (config == nullptr)
        return 1;
    char serial[7], managed[18], internal[18];
    // An unavailable identity gives empty texts and a zeroed record, which
    // the line shows as they are.
    (void)config->GetSerialNumber(serial);
    (void)config->GetManagementMacString(managed);
    (void)config->GetInternalMacString(internal);
    PromPcbInfo_t record{};
    (void)config->GetPcbInfo(0, &record);
    std::printf("valid=%d serial=%s managed=%s internal=%s board0=%.*s\n", config->IsValid(), serial, managed,
                internal, int(strnlen(record.name, sizeof record.name)), record.name);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (DeviceManagerInit() != 0)
        return 1;
    int rc = 2;
    if (argc == 4 && std::strcmp(argv[1], "write") == 0)
        rc = Write(argv[2], argv[3]);
    else if (argc == 2 && std::strcmp(argv[1], "read") == 0)
        rc = Read();
    OvrelEepromConfig::DeleteInstance();
    DeviceManagerDeInit();
    return rc;
}
