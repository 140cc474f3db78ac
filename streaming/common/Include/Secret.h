#pragma once
// A secret of the installation in memory (stream token, TURN user name and
// password, publish token and its input): one exact-size buffer, wiped when
// replaced, cleared or destroyed, so no copy outlives its use in freed
// memory. It has no stream operator and no implicit conversion to a text:
// printing one takes a deliberate c_str().

#include <cstddef>
#include <memory>
#include <string_view>

class cSecret
{
public:
    cSecret() = default;
    explicit cSecret(std::string_view text) { Assign(text); }
    ~cSecret() { Clear(); }
    cSecret(const cSecret& other) { Assign(other.View()); }
    cSecret& operator=(const cSecret& other);
    cSecret(cSecret&& other) noexcept;
    cSecret& operator=(cSecret&& other) noexcept;

    void Assign(std::string_view text);
    // Appends by building a new buffer; the old one is wiped.
    void Append(std::string_view text);
    void Clear();

    bool Empty() const { return mSize == 0; }
    size_t Size() const { return mSize; }
    // Zero-terminated; "" when empty.
    const char* c_str() const { return mpData ? mpData.get() : ""; }
    std::string_view View() const { return std::string_view(c_str(), mSize); }
    bool operator==(const cSecret& other) const { return View() == other.View(); }

private:
    std::unique_ptr<char[]> mpData;
    size_t mSize = 0;
};

// Wipes size bytes at data so that the compiler cannot leave the stores out.
void WipeMemory(void* data, size_t size);
