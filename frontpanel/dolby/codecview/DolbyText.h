#pragma once
// Texts of the Dolby pages: fixed-size text fields of records that came from
// outside, read only up to their size (a field without a terminator stays
// within it), and figures written with two decimals.

#include <QString>

#include <cstring>
#include <string>

template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

template <size_t N>
QString FieldQString(const char (&field)[N])
{
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

inline QString TwoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}
