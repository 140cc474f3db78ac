/*
 * Turns the key file's text into a 32-byte key and applies AES-256 in counter mode to a buffer in
 * place. LoadKey has to succeed before Apply does any work; after a failed load the object holds
 * no key and Apply returns 1. Key bytes are wiped on reload, on failure and on destruction.
 */
#include "PromCipher.h"

#include "HexDigit.h"
#include "RunRoot.h"
#include "SettingFile.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>

#define PROM_CRITICAL(format, ...) SITE_PLOG(MsgLevel_Critical, Critical, "EE_CONFIG ERR: ", format, ##__VA_ARGS__)

Logger* cPromCipher::mpLogger = nullptr;
LogLevel_e cPromCipher::mLogLevel = MsgLevel_Warn;

namespace {

// 64 hexadecimal digits and the blanks and line ends around them.
constexpr size_t kMaxKeyFileBytes = 128;

// 64 hexadecimal digits, blanks and line ends around them allowed.
bool ParseKey(const char* text, size_t len, uint8_t key[32])
{
    // The digits are the span first..last-1 left after trimming: 64 digits and a line feed give
    // len 65, last 64.
    size_t first = 0, last = len;
    while (first < len && std::strchr(" \t\r\n", text[first]) != nullptr)
        ++first;
    while (last > first && std::strchr(" \t\r\n", text[last - 1]) != nullptr)
        --last;
    return last - first == 64 && HexBytes(text + first, 32, key);
}

} // namespace

cPromCipher::~cPromCipher() { OPENSSL_cleanse(mKey, sizeof mKey); }

std::string cPromCipher::KeyFilePath()
{
    const char* setting = std::getenv(kKeyFileSetting);
    // An empty or relative setting falls back to the default path.
    return UnitPath(setting != nullptr && setting[0] == '/' ? setting : kDefaultKeyFile);
}

int cPromCipher::LoadKey()
{
    if (mpLogger == nullptr)
        mpLogger = Logger::GetInstance();
    // The old key goes first, so a failed reload cannot leave it in use.
    OPENSSL_cleanse(mKey, sizeof mKey);
    mbHasKey = false;
    const std::string path = KeyFilePath();
    std::string text;
    const int error = ReadSettingFile(path, kMaxKeyFileBytes, &text);
    if (error != 0) {
        PROM_CRITICAL("No key for the protected area: %s: %s", path.c_str(), SettingFileError(error));
        return 1;
    }
    mbHasKey = ParseKey(text.data(), text.size(), mKey);
    // Wiped before either return, as the text still spells out the key.
    OPENSSL_cleanse(&text[0], text.size());
    if (!mbHasKey) {
        OPENSSL_cleanse(mKey, sizeof mKey);
        PROM_CRITICAL("The key file %s does not hold 64 hexadecimal digits", path.c_str());
        return 1;
    }
    return 0;
}

int cPromCipher::Apply(uint8_t* data, size_t len) const
{
    // EVP takes the length as an int, hence the upper limit.
    if (!mbHasKey || data == nullptr || len > size_t(INT32_MAX))
        return 1;
    const uint8_t iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int out = 0, tail = 0;
    const bool ok = ctx != nullptr && EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, mKey, iv) == 1 &&
                    EVP_EncryptUpdate(ctx, data, &out, data, int(len)) == 1 &&
                    EVP_EncryptFinal_ex(ctx, data + out, &tail) == 1 && size_t(out + tail) == len;
    // Accepts null, so a failed allocation needs no path of its own.
    EVP_CIPHER_CTX_free(ctx);
    return ok ? 0 : 1;
}

// This file's shorthands end here: sources are compiled in batches.
#undef PROM_CRITICAL
