/*
 * Derives the publish token: the SHA-256 digest of the stream id, the word "publish" and the
 * stream's token joined without separators, written as 64 lowercase hex digits.
 */
#include "PublishToken.h"

#include <openssl/evp.h>

cSecret PublishTokenInput(const std::string& streamId, const cSecret& streamToken)
{
    cSecret input(streamId);
    input.Append("publish");
    input.Append(streamToken.View());
    return input;
}

cSecret PublishToken(const cSecret& input)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest gives a default-constructed secret, never a partial token.
    if (EVP_Digest(input.c_str(), input.Size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
        return cSecret();
    static const char kHex[] = "0123456789abcdef";
    char text[65];
    for (unsigned i = 0; i < length; ++i) {
        // The high half comes first: 0xaf becomes "af".
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    cSecret token(std::string_view(text, 64));
    WipeMemory(text, sizeof(text));
    WipeMemory(digest, sizeof(digest));
    return token;
}
