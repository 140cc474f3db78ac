#pragma once
// The cipher of the identity EEPROM's protected area: AES-256 in counter mode
// (the stored area keeps its length), zero initial counter, under the unit's
// own key. The key is read from the unit's key file: 64 hexadecimal digits,
// at the path the setting UNIT_EEPROM_KEY_FILE names (an absolute path of the
// unit; default "/etc/unit/eeprom-identity.key"), looked up under the run
// root; a regular file of at most 128 bytes (anything else there is refused
// unread: SettingFile.h). No key is built in; the key and what it deciphers are never logged.

#include "LogSite.h"

#include <cstddef>
#include <cstdint>
#include <string>

class cPromCipher
{
public:
    static constexpr const char* kKeyFileSetting = "UNIT_EEPROM_KEY_FILE";
    static constexpr const char* kDefaultKeyFile = "/etc/unit/eeprom-identity.key";

    cPromCipher() = default;
    ~cPromCipher();
    cPromCipher(const cPromCipher&) = delete;
    cPromCipher& operator=(const cPromCipher&) = delete;

    // The key file's path under the run root.
    static std::string KeyFilePath();
    // Loads the key (again); 0 on success, 1 when the file is missing or
    // malformed (logged without its content; the cipher has no key then).
    [[nodiscard]] int LoadKey();
    bool HasKey() const { return mbHasKey; }
    // Enciphers or deciphers len bytes in place (counter mode is its own
    // inverse). 0 on success, 1 without a key or on a cipher failure.
    [[nodiscard]] int Apply(uint8_t* data, size_t len) const;

    SITE_LOG_MEMBERS

private:
    uint8_t mKey[32] = {};
    bool mbHasKey = false;
};
