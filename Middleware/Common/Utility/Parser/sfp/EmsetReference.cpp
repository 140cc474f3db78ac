/*
 * Reads the line, pixel and microsecond offsets and the offset mode from a JSON object, and can
 * clear or print them. Parsing does not clear first, so a caller that wants no leftovers from an
 * earlier object calls ResetReference beforehand.
 */
#include "EmsetReference.h"

#include "JsonHelpers.h"
#include "MqSfp.h"

#include <iostream>

using namespace jsonhelpers;

void cEmsetReference::ResetReference()
{
    mlVideoLines = 0;
    mlVideoPixels = 0;
    mluSecondUnits = 0;
    msOffsetMode.clear();
}

bool cEmsetReference::ParseReference(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    ReadUint(value, mqsfp::kVideoLines, mlVideoLines);
    ReadUint(value, mqsfp::kVideoPixels, mlVideoPixels);
    ReadUint(value, mqsfp::kMicroseconds, mluSecondUnits);
    ReadString(value, mqsfp::kOffsetMode, msOffsetMode);
    return true;
}

void cEmsetReference::PrintReference() const
{
    std::cout << "\n\t\tVideoLines: " << mlVideoLines << "\n\t\tVideoPixels: " << mlVideoPixels
              << "\n\t\tuSecondUnits: " << mluSecondUnits << "\n\t\tOffsetMode: " << msOffsetMode
              << std::endl;
}
