#pragma once
// The unit's identity in the EEPROM: serial number and management MAC in the
// enciphered protected area (offsets 0-8191), internal MAC, four board
// records and boot counters in the clear area (PromLayout.h). Keeps a mirror
// of the whole memory (protected area deciphered) that readers use.
//
// The identity is trusted only after a successful read of its area: a failed
// read keeps the mirror as it was (0xFF at start) and marks the area
// unavailable; nothing is then written on the strength of it. Without the
// unit's key (cPromCipher) the identity reads as unavailable and nothing is
// written. Deciphered content is never logged or printed.
//
// Results: 0 on success, 1 on failure. One instance per process
// (GetInstance); single-threaded.

#include "LogSite.h"
#include "PromCipher.h"
#include "PromLayout.h"

#include <cstdint>
#include <vector>

class cPromM24512xx;
template <class T> class cSingleton;

class OvrelEepromConfig
{
public:
    // Creates the instance on the first call: the EEPROM (0x54 on bus 0,
    // write protect on sysfs 906 + 9), then reads both areas and checks the
    // board records. Null when the EEPROM instance cannot be created.
    static OvrelEepromConfig* GetInstance();
    // The instance or null; never reads the chip.
    static OvrelEepromConfig* Existing();
    // The identity's EEPROM (0x54 on bus 0, write protect on sysfs 906 + 9),
    // made on the first call: before the identity, which it outlives.
    static cPromM24512xx* GetEeprom();
    static void DeleteInstance();

    ~OvrelEepromConfig();
    OvrelEepromConfig(const OvrelEepromConfig&) = delete;
    OvrelEepromConfig& operator=(const OvrelEepromConfig&) = delete;

    // Read an area into a scratch buffer (deciphered for the protected area)
    // and take it into the mirror only when the read succeeded.
    [[nodiscard]] int ReadProtectedArea();
    [[nodiscard]] int ReadClearArea();
    // Enciphers the protected area of the mirror and writes it; on success
    // clears its changed flag, sets the updated flag and reads it back. Needs
    // the key and an area that was read (or made by MakeValid).
    [[nodiscard]] int WriteProtectedArea();
    // Writes the clear area when it changed; the flag clears on success.
    // Refused while the clear area is unavailable.
    [[nodiscard]] int FlushClearArea();

    // True when both areas were read and the management MAC equals the
    // internal MAC and is not FF:FF:FF:FF:FF:FF.
    [[nodiscard]] bool IsValid();
    bool IsProtectedAreaAvailable() const { return mbProtectedRead; }
    bool IsClearAreaAvailable() const { return mbClearRead; }

    // Texts of the identity: 1 (and an empty text) while it is unavailable.
    [[nodiscard]] int GetSerialNumber(char out[7]);
    [[nodiscard]] int GetManagementMacString(char out[18]);
    [[nodiscard]] int GetInternalMacString(char out[18]);
    uint8_t GetFailedBootCount() const;
    uint16_t GetTotalBootCount() const;
    uint8_t GetBootStatus() const;

    // Writes the page at 65152 with n in its first byte and the other bytes
    // from the mirror; nothing when n is already stored. Refused while the
    // clear area is unavailable (the page would carry unread bytes).
    [[nodiscard]] int SetFailedBootCount(uint8_t n);
    // Into the mirror; written by FlushClearArea.
    [[nodiscard]] int SetMacInternal(const uint8_t mac[6]);

    // Copies board record index (0-3); 1 for another index.
    [[nodiscard]] int GetPcbInfo(int index, PromPcbInfo_t* out) const;
    // True when the record's part number begins with "604" (the maker's own).
    static bool IsOwnPcbInfo(const PromPcbInfo_t& record);
    // Writes one record (two pages) and copies it into the mirror.
    [[nodiscard]] int SetPcbInfo(int index, const PromPcbInfo_t& record);
    [[nodiscard]] int SetAllPcbInfo(const PromPcbInfo_t records[4]);
    // Names from the default table, part number "Empty", other bytes 0.
    static void DefaultPcbInfo(int index, PromPcbInfo_t* out);
    [[nodiscard]] int WriteDefaultPcbInfo();
    // Writes the default records when the clear area was read, the key is
    // there and the four records are blank (erased); a record area holding
    // anything else is left as it is. 0 when nothing needed writing.
    [[nodiscard]] int CheckPcbInfo();
    static const char* GetDefaultPartNumber(int index);

    // A new identity in the mirror: serial (exactly six digits), mac as
    // management and internal MAC, default board records written; both
    // areas marked changed. Needs the key and a clear area that was read.
    [[nodiscard]] int MakeValid(const char* serial, const uint8_t mac[6]);
    // Blank memory with both boot counts 0, written whole and read back.
    [[nodiscard]] int EraseAll();
    // Serial and management MAC are deciphered content: shown as
    // kProtectedText. The internal MAC is printed.
    void PrintHwInfo();

    // What logs and printouts show in place of deciphered content.
    static constexpr const char* kProtectedText = "(protected)";

    [[nodiscard]] int PromRead(void* dst, uint32_t first, uint32_t last);
    [[nodiscard]] int PromWrite(const void* src, uint32_t first, uint32_t last);

    bool IsProtectedChanged() const { return mbProtectedChanged; }
    bool IsClearChanged() const { return mbClearChanged; }
    bool IsUpdated() const { return mbUpdated; }
    // Raised whenever the mirror takes new identity content (an area read,
    // a board record or a new identity written); a reader that shows the
    // identity clears it once it has taken the content.
    bool IsIdentityChanged() const { return mbIdentityChanged; }
    void ClearIdentityChanged() { mbIdentityChanged = false; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<OvrelEepromConfig>;
    explicit OvrelEepromConfig(cPromM24512xx* prom);
    bool MacBlank(uint32_t offset) const;
    void MacText(uint32_t offset, char out[18]) const;

    cPromM24512xx* mpProm; // process-wide, older than this object
    std::vector<uint8_t> mMirror; // kUsableSize bytes, protected area deciphered
    cPromCipher mCipher;
    bool mbProtectedChanged = false;
    bool mbClearChanged = false;
    bool mbUpdated = false;
    bool mbIdentityChanged = false;
    bool mbProtectedRead = false;
    bool mbClearRead = false;
};
