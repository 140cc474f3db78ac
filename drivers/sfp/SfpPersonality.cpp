#include "SfpPersonality.h"

#include <cstdio>

void cSfpPersonality::AddToJson(const SfpApprPers_s& pers, rapidjson::Value& object, SfpJsonAlloc& alloc)
{
    char version[8];
    std::snprintf(version, sizeof version, "%d.%d", pers.versionMajor, pers.versionMinor);
    char tag[12];
    std::snprintf(tag, sizeof tag, "0x%08x", pers.tag);
    object.AddMember("Id", rapidjson::Value(pers.id), alloc);
    object.AddMember("Approved", rapidjson::Value(pers.approved != 0), alloc);
    object.AddMember("Version", rapidjson::Value(version, alloc), alloc);
    object.AddMember("Tag", rapidjson::Value(tag, alloc), alloc);
    object.AddMember("Tamsk Pn", SfpJsonText(pers.partNumber, alloc), alloc);
    object.AddMember("Descr Short", SfpJsonText(pers.descrShort, alloc), alloc);
    object.AddMember("Descr Long", SfpJsonText(pers.descrLong, alloc), alloc);
}
