/*
 * Appends the identity, approval and texts of one personality to a JSON object owned by the
 * caller, beside whatever members it already has.
 */
#include "SfpPersonality.h"

#include "MqHwInfo.h"
#include "MqSfp.h"

#include <cstdio>

void cSfpPersonality::AddToJson(const SfpApprPers_s& pers, rapidjson::Value& object, SfpJsonAlloc& alloc)
{
    char version[8];
    // Eight bytes fit "255.255" and its terminator; snprintf cuts anything longer.
    std::snprintf(version, sizeof version, "%d.%d", pers.versionMajor, pers.versionMinor);
    char tag[12];
    std::snprintf(tag, sizeof tag, "0x%08x", pers.tag);
    object.AddMember(SfpJsonKey(mqsfp::kPersonalityId), rapidjson::Value(pers.id), alloc);
    object.AddMember(SfpJsonKey(mqsfp::kApproved), rapidjson::Value(pers.approved != 0), alloc);
    // Passing alloc makes rapidjson copy the characters, which is needed because version and tag
    // are stack buffers.
    object.AddMember(SfpJsonKey(mqsfp::kPersonalityVersion), rapidjson::Value(version, alloc), alloc);
    object.AddMember(SfpJsonKey(mqsfp::kTag), rapidjson::Value(tag, alloc), alloc);
    object.AddMember(SfpJsonKey(mqhwinfo::kTamskPn), SfpJsonText(pers.partNumber, alloc), alloc);
    object.AddMember(SfpJsonKey(mqhwinfo::kDescrShort), SfpJsonText(pers.descrShort, alloc), alloc);
    object.AddMember(SfpJsonKey(mqhwinfo::kDescrLong), SfpJsonText(pers.descrLong, alloc), alloc);
}
