/*
 * Keeps a secret in a zero-terminated heap buffer that is wiped before it is freed. Assign and
 * Append build a new buffer and then Clear the old one, so no growth leaves an unwiped copy.
 */
#include "Secret.h"

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

void WipeMemory(void* data, size_t size)
{
    if (data != nullptr && size != 0)
        OPENSSL_cleanse(data, size);
}

cSecret& cSecret::operator=(const cSecret& other)
{
    if (this != &other)
        Assign(other.View());
    return *this;
}

cSecret::cSecret(cSecret&& other) noexcept : mpData(std::move(other.mpData)), mSize(other.mSize)
{
    // The moved pointer leaves null behind, and the size has to agree with it.
    other.mSize = 0;
}

cSecret& cSecret::operator=(cSecret&& other) noexcept
{
    if (this != &other) {
        Clear();
        mpData = std::move(other.mpData);
        mSize = other.mSize;
        other.mSize = 0;
    }
    return *this;
}

void cSecret::Assign(std::string_view text)
{
    std::unique_ptr<char[]> data(new char[text.size() + 1]);
    if (!text.empty())
        memcpy(data.get(), text.data(), text.size());
    data[text.size()] = '\0';
    // Cleared only after the copy, because text may be a view of this very buffer.
    Clear();
    mpData = std::move(data);
    mSize = text.size();
}

void cSecret::Append(std::string_view text)
{
    std::unique_ptr<char[]> data(new char[mSize + text.size() + 1]);
    if (mSize != 0)
        memcpy(data.get(), mpData.get(), mSize);
    if (!text.empty())
        memcpy(data.get() + mSize, text.data(), text.size());
    const size_t size = mSize + text.size();
    data[size] = '\0';
    Clear();
    mpData = std::move(data);
    mSize = size;
}

void cSecret::Clear()
{
    // One more than the size, to cover the terminator.
    if (mpData)
        WipeMemory(mpData.get(), mSize + 1);
    mpData.reset();
    mSize = 0;
}
