#include "EmsetReference.h"

#include "JsonHelpers.h"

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
    ReadUint(value, "VideoLines", mlVideoLines);
    ReadUint(value, "VideoPixels", mlVideoPixels);
    ReadUint(value, "uSecondUnits", mluSecondUnits);
    ReadString(value, "OffsetMode", msOffsetMode);
    return true;
}

void cEmsetReference::PrintReference() const
{
    std::cout << "\n\t\tVideoLines: " << mlVideoLines << "\n\t\tVideoPixels: " << mlVideoPixels
              << "\n\t\tuSecondUnits: " << mluSecondUnits << "\n\t\tOffsetMode: " << msOffsetMode
              << std::endl;
}
