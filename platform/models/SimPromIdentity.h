#pragma once
// The factory's programming of a unit's identity EEPROM, for simulated boards
// (the "identity" config of the m24512 model):
//
//   {"serial": "100001",                      six digits
//    "managementMac": "02:00:00:10:00:01",
//    "internalMac": "...",                    default: the management MAC
//    "boards": [{"name": "Motherboard", "qpn": "604283", "artRev": "A",
//                "assyRev": "1"}, ...],       at most four records
//    "failedBootCount": 0, "totalBootCount": 0, "bootStatus": 0}
//
// Layout of the unit: the protected area (offsets 0-8191: serial at 0,
// management MAC at 6, the rest 0xFF) is stored enciphered with AES-256-CTR
// (zero IV) under the unit's key; board records of 256 bytes at 0xCC00 +
// 256 x i (name at 0, part number at 108, artwork revision at 120, assembly
// revision at 124, zero-filled); internal MAC at 65030; failed-boot count at
// 65152, total boots at 65154 (16 bits, low byte first), boot status at 65156.
//
// The key is the unit's key file: 64 hexadecimal digits, at the path the
// setting UNIT_EEPROM_KEY_FILE names (default /etc/unit/eeprom-identity.key),
// under the run root. When the unit has no key yet and a run root is set, the
// factory makes one (random, mode 0600) - the key is never part of a profile
// or of the source. Without a run root no key is made (a simulation never
// writes into the machine's /etc) and the unit reads as having no identity.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

class cSimPromIdentity
{
public:
    static constexpr uint32_t kProtectedSize = 8192;

    // Writes the identity into mem (65536 bytes, already blank). False with a
    // reason for a malformed identity; a missing or unusable key leaves the
    // protected area blank and says why in note (the unit then reads as
    // having no identity), which is not an error.
    static bool Provision(uint8_t* mem, const rapidjson::Value& identity, std::string* note, std::string* error);

    // The key file's path under the run root.
    static std::string KeyFilePath();
    // Loads the unit's key, creating it when there is none. False with a
    // reason.
    static bool LoadOrCreateKey(uint8_t key[32], std::string* why);
};
