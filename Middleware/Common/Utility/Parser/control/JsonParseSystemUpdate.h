#pragma once
// Parser of the software installer's "SiSystemUpdate" (a message for the
// operator, or the packages that can be installed with the version on the
// unit) and of the heartbeat monitor's command number ("HbAppCmd").
// Failures are reported on standard output and by -1 results only; nothing is
// logged or thrown. The passcode is never printed.

#include <rapidjson/fwd.h>

#include <cstdint>
#include <string>

struct SUPackage_t
{
    char PackageDesc[64];
    char PackageFileName[64];
    char PackageVersion[12];
};

struct SystemUpdate_t
{
    static constexpr unsigned kMaxPackages = 5;

    char Version[12];
    float VersionFloat;
    uint8_t Passcode;
    char Message[128];
    char Task[512];
    SUPackage_t Packages[kMaxPackages];
    uint8_t PackageCount;
};

class cJsonParseSystemUpdate
{
public:
    cJsonParseSystemUpdate();
    ~cJsonParseSystemUpdate();

    // Fills the caller's record without clearing it first: fields whose keys
    // are absent keep what an earlier message left. 0 on success, -1 (with a
    // console line) for a null record, invalid JSON or a root that is not an
    // object. Texts are copied with at most size - 1 characters and always
    // terminated. "AvailablePackages": entries 0..4 are filled from the first
    // five elements and the count is min(elements, 5); 0 when the key is
    // absent or not an array.
    int ParseSUPackage(const char* text, SystemUpdate_t* record);
    // The "Command" number when it is a JSON integer of the int32 range,
    // else -1 (invalid JSON and non-object roots print a console line).
    int ParseSystemCommand(const char* text);
    void ClearAllConfigs();
    void ParseSUMessages(const char* text);
    void ParseSUStop(const char* text);

    char mcReserved[128] = {};
    SystemUpdate_t mSystemUpdate;
    std::string msTask;
    std::string msVersion;
    std::string msMessage;
    float mfVersionFloat = 0.0f;
    int32_t miPasscode = 0;

private:
    void ReadVersion(const rapidjson::Value& doc, SystemUpdate_t& record);
};
