#pragma once
// Layout of the identity EEPROM (M24512 on bus 0 at 0x54): offsets 0-8191
// form the protected area, stored enciphered; offsets 8192-65279 the clear
// area. The chip's last 256 bytes are not used.

#include <cstddef>
#include <cstdint>

namespace promlayout {
constexpr uint32_t kUsableSize = 65280;
constexpr uint32_t kPageSize = 128;
constexpr uint32_t kProtectedFirst = 0;
constexpr uint32_t kProtectedLast = 8191;
constexpr uint32_t kClearFirst = 8192;
constexpr uint32_t kClearLast = 65279;

constexpr uint32_t kSerial = 0;       // six ASCII digits, not terminated
constexpr uint32_t kSerialLen = 6;
constexpr uint32_t kMacManage = 6;    // management MAC, 6 bytes
constexpr uint32_t kPcbInfo = 0xCC00; // four board records of 256 bytes
constexpr uint32_t kPcbRecordSize = 256;
constexpr int kPcbRecords = 4;
constexpr uint32_t kMacInternal = 65030;
constexpr uint32_t kFailedBootCount = 65152;
constexpr uint32_t kTotalBootCount = 65154; // 16 bits, low byte first
constexpr uint32_t kBootStatus = 65156;
constexpr uint32_t kMacLen = 6;
} // namespace promlayout

// One board record as stored. The texts are zero-terminated when they are
// shorter than their field; read them with strnlen bounded by the field.
struct PromPcbInfo_t {
    char name[108];
    char qpn[12];     // the maker's part number
    char artRev[4];
    char assyRev[4];
    uint8_t unused[128];
};
static_assert(sizeof(PromPcbInfo_t) == promlayout::kPcbRecordSize, "a board record is 256 bytes");
static_assert(offsetof(PromPcbInfo_t, qpn) == 108 && offsetof(PromPcbInfo_t, artRev) == 120 &&
                  offsetof(PromPcbInfo_t, assyRev) == 124,
              "board record field offsets");
