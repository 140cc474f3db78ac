#pragma once
// The byte order of every binary message between the unit's programs:
// little-endian, read and written byte by byte, so neither the host's byte
// order nor a frame's alignment matters. The message homes (MqMeterData.h
// and the like) use these; a program reads and writes fields through them.

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Writes value's sizeof(T) bytes at out, least significant first.
template <class T> void MqPutLe(uint8_t* out, T value)
{
    static_assert(std::is_integral<T>::value, "integers only");
    using U = typename std::make_unsigned<T>::type;
    const U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Reads a T from sizeof(T) bytes at in, least significant first.
template <class T> T MqGetLe(const void* in)
{
    static_assert(std::is_integral<T>::value, "integers only");
    using U = typename std::make_unsigned<T>::type;
    const auto* bytes = static_cast<const uint8_t*>(in);
    U bits = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        bits = static_cast<U>(static_cast<uint64_t>(bits) << 8 | bytes[i]);
    return static_cast<T>(bits);
}

// Writes the N values one after the other, N x sizeof(T) bytes at out.
template <class T, size_t N> void MqPutLeArray(uint8_t* out, const T (&values)[N])
{
    for (size_t i = 0; i < N; ++i)
        MqPutLe(out + i * sizeof(T), values[i]);
}

// Reads N values laid one after the other from N x sizeof(T) bytes at in.
template <class T, size_t N> void MqGetLeArray(const void* in, T (&values)[N])
{
    const auto* bytes = static_cast<const uint8_t*>(in);
    for (size_t i = 0; i < N; ++i)
        values[i] = MqGetLe<T>(bytes + i * sizeof(T));
}
