/*
 * Turns a JSON identity into the bytes of a simulated identity EEPROM. Provision() checks the
 * fields, writes the plain parts (boards, internal MAC, counters) into mem, then gets the unit's
 * key and stores serial and management MAC inside one enciphered block at the start. The key lives
 * in a file that is created when absent and then read back, so a new key and an existing one take
 * the same final path. Malformed input is an error, while a key or cipher problem only produces a
 * note.
 */
#include "SimPromIdentity.h"

#include "HexDigit.h"
#include "RunRoot.h"
#include "SettingFile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kSerial = 0;
constexpr uint32_t kMacManage = 6;
constexpr uint32_t kPcbInfo = 0xCC00;
constexpr uint32_t kPcbRecord = 256;
constexpr uint32_t kMacInternal = 65030;
constexpr uint32_t kFailedBoots = 65152;
constexpr uint32_t kTotalBoots = 65154;
constexpr uint32_t kBootStatus = 65156;

bool ParseMac(const rapidjson::Value& v, uint8_t mac[6])
{
    unsigned b[6];
    char end = 0;
    // The %c after the sixth pair is there to fail: text following the address would make a
    // seventh conversion, so a result of exactly 6 means nothing trails. mac is filled after this
    // test, so a rejected address leaves the caller's bytes alone.
    if (!v.IsString() || std::sscanf(v.GetString(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4],
                                     &b[5], &end) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = uint8_t(b[i]);
    return true;
}

// Copies an optional text into a field that the caller has already zeroed; a missing member leaves
// it empty. The length must be below room so that a terminating zero remains: artRev, with room 4,
// takes at most three bytes.
bool Text(const rapidjson::Value& record, const char* name, uint8_t* dst, size_t room)
{
    auto it = record.FindMember(name);
    if (it == record.MemberEnd())
        return true;
    if (!it->value.IsString() || it->value.GetStringLength() >= room)
        return false;
    std::memcpy(dst, it->value.GetString(), it->value.GetStringLength());
    return true;
}

bool Boards(uint8_t* mem, const rapidjson::Value& boards, std::string* error)
{
    if (!boards.IsArray() || boards.Size() > 4) {
        *error = "boards must be an array of at most four records";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < boards.Size(); ++i) {
        const rapidjson::Value& b = boards[i];
        // Record 3, the last one allowed, starts at 0xCC00 + 3 * 256 = 0xCF00 and ends before
        // 0xD000, below the internal MAC at 0xFE06.
        uint8_t* r = mem + kPcbInfo + kPcbRecord * i;
        std::memset(r, 0, kPcbRecord);
        if (!b.IsObject() || !Text(b, "name", r, 108) || !Text(b, "qpn", r + 108, 12) ||
            !Text(b, "artRev", r + 120, 4) || !Text(b, "assyRev", r + 124, 4)) {
            *error = "board record " + std::to_string(i) + " is malformed";
            return false;
        }
    }
    return true;
}

// When the member is absent, out keeps the caller's default. Negative and fractional numbers fail
// IsUint().
bool Counter(const rapidjson::Value& identity, const char* name, uint32_t max, uint32_t* out)
{
    auto it = identity.FindMember(name);
    if (it == identity.MemberEnd())
        return true;
    if (!it->value.IsUint() || it->value.GetUint() > max)
        return false;
    *out = it->value.GetUint();
    return true;
}

bool HexKey(const std::string& text, uint8_t key[32])
{
    // Blanks may surround the digits but not separate them: 64 digits and a newline give first 0
    // and last 63, a span of 64. Blank text gives npos, which is refused before the span is looked
    // at.
    size_t first = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    return first != std::string::npos && last - first + 1 == 64 && HexBytes(text.data() + first, 32, key);
}

bool ReadKey(const std::string& path, uint8_t key[32], std::string* why)
{
    // The key file the programs' cipher reads: 64 digits and blanks.
    constexpr size_t kMaxKeyFileBytes = 256;
    std::string text;
    const int error = ReadSettingFile(path, kMaxKeyFileBytes, &text);
    if (error != 0) {
        *why = "cannot read key file " + path + ": " + SettingFileError(error);
        return false;
    }
    const bool ok = HexKey(text, key);
    // The digits are wiped whether or not they parsed. OPENSSL_cleanse is used because a compiler
    // may drop a plain memset on a buffer that is about to die.
    OPENSSL_cleanse(&text[0], text.size());
    if (!ok)
        *why = "key file " + path + " does not hold 64 hexadecimal digits";
    return ok;
}

bool CreateKey(const std::string& path, std::string* why)
{
    uint8_t key[32];
    if (RAND_bytes(key, sizeof key) != 1) {
        *why = "no random key";
        return false;
    }
    char hex[66];
    // Every snprintf also writes a zero after its two digits. The next pair overwrites it, and the
    // newline replaces the last one, at hex[64].
    for (int i = 0; i < 32; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", key[i]);
    hex[64] = '\n';
    OPENSSL_cleanse(key, sizeof key);
    const std::string dir = path.substr(0, path.rfind('/'));
    // The temporary file sits in the key's own folder because link() cannot cross file systems.
    std::string tmp = path + ".XXXXXX";
    if (!dir.empty() && MakeFolderPath(dir, 0755) != 0) {
        *why = "cannot create " + dir + ": " + std::strerror(errno);
        return false;
    }
    int fd = mkostemp(&tmp[0], O_CLOEXEC); // mode 0600
    if (fd < 0) {
        *why = "cannot create a key file in " + dir + ": " + std::strerror(errno);
        return false;
    }
    // 65 bytes are the 64 digits and the newline. They are synced before link() gives the file its
    // final name, so a partly written key is not published.
    const bool written = write(fd, hex, 65) == 65 && fsync(fd) == 0;
    OPENSSL_cleanse(hex, sizeof hex);
    close(fd);
    // Published in one step; a key another process published first wins.
    const bool published = written && (link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST);
    // Runs after success and failure alike: a published key keeps its final name, and the
    // temporary name goes.
    unlink(tmp.c_str());
    if (!published)
        *why = "cannot publish key file " + path + ": " + std::strerror(errno);
    return published;
}

bool Encipher(uint8_t* area, uint32_t len, const uint8_t key[32])
{
    const uint8_t iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int out = 0, tail = 0;
    // Works in place, with area as both input and output. CTR is a stream mode, so there is no
    // padding and the output must be exactly len bytes long.
    bool ok = ctx != nullptr && EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key, iv) == 1 &&
              EVP_EncryptUpdate(ctx, area, &out, area, int(len)) == 1 &&
              EVP_EncryptFinal_ex(ctx, area + out, &tail) == 1 && uint32_t(out + tail) == len;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

} // namespace

std::string cSimPromIdentity::KeyFilePath()
{
    const char* setting = std::getenv("UNIT_EEPROM_KEY_FILE");
    // A relative or empty setting is ignored in favour of the default path.
    return UnitPath(setting != nullptr && setting[0] == '/' ? setting : "/etc/unit/eeprom-identity.key");
}

bool cSimPromIdentity::LoadOrCreateKey(uint8_t key[32], std::string* why)
{
    const std::string path = KeyFilePath();
    // Tests existence, not content: a key file that is there but malformed is not replaced, and
    // ReadKey() reports it.
    if (access(path.c_str(), F_OK) != 0) {
        // Keys are made only inside a run root: a simulation never writes
        // into the machine's own /etc.
        if (UnitRoot().empty()) {
            *why = "no key file " + path + " and no run root to make one in";
            return false;
        }
        if (!CreateKey(path, why))
            return false;
    }
    return ReadKey(path, key, why);
}

bool cSimPromIdentity::Provision(uint8_t* mem, const rapidjson::Value& identity, std::string* note,
                                 std::string* error)
{
    if (!identity.IsObject()) {
        *error = "identity is not an object";
        return false;
    }
    uint8_t mac[6], internal[6];
    auto serial = identity.FindMember("serial");
    auto managed = identity.FindMember("managementMac");
    if (serial == identity.MemberEnd() || !serial->value.IsString() || serial->value.GetStringLength() != 6 ||
        std::strspn(serial->value.GetString(), "0123456789") != 6) {
        *error = "identity needs a serial of six digits";
        return false;
    }
    if (managed == identity.MemberEnd() || !ParseMac(managed->value, mac)) {
        *error = "identity needs managementMac as aa:bb:cc:dd:ee:ff";
        return false;
    }
    // The default goes in first; ParseMac() replaces it if internalMac is given and well formed.
    std::memcpy(internal, mac, sizeof mac);
    if (identity.HasMember("internalMac") && !ParseMac(identity["internalMac"], internal)) {
        *error = "internalMac is not aa:bb:cc:dd:ee:ff";
        return false;
    }
    uint32_t failed = 0, total = 0, status = 0;
    if (!Counter(identity, "failedBootCount", 255, &failed) || !Counter(identity, "totalBootCount", 65535, &total) ||
        !Counter(identity, "bootStatus", 255, &status)) {
        *error = "boot counters out of range";
        return false;
    }
    if (identity.HasMember("boards") && !Boards(mem, identity["boards"], error))
        return false;
    std::memcpy(mem + kMacInternal, internal, 6);
    mem[kFailedBoots] = uint8_t(failed);
    // 300 boots (0x012C) are stored as 0x2C and then 0x01.
    mem[kTotalBoots] = uint8_t(total & 0xFF);
    mem[kTotalBoots + 1] = uint8_t(total >> 8);
    mem[kBootStatus] = uint8_t(status);

    uint8_t key[32];
    std::string why;
    if (!LoadOrCreateKey(key, &why)) {
        *note = why;
        return true;
    }
    // The block is built aside and copied after the cipher has succeeded, so a failure leaves the
    // start of mem as it was.
    uint8_t area[kProtectedSize];
    std::memset(area, 0xFF, sizeof area);
    std::memcpy(area + kSerial, serial->value.GetString(), 6);
    std::memcpy(area + kMacManage, mac, 6);
    const bool ok = Encipher(area, sizeof area, key);
    OPENSSL_cleanse(key, sizeof key);
    if (ok)
        std::memcpy(mem, area, sizeof area);
    else
        *note = "cipher unavailable";
    OPENSSL_cleanse(area, sizeof area);
    return true;
}
