#pragma once
// The output routing of a preset ("AudioOutputRouting"): one record per
// audio output channel, keyed by slot, connector, output kind and channel.

#include "AudChannelOutputRouting.h"

#include <rapidjson/fwd.h>

#include <map>
#include <memory>

typedef std::map<cAudChannelOutputRoutingKey, std::shared_ptr<cAudChannelOutputRouting>>
    AudChannelOutputRoutingMap_t;

class cAudOutputRouting
{
public:
    cAudOutputRouting();
    ~cAudOutputRouting();

    // Parses the section into the map. With allSlots false only the member
    // named by slot in decimal is read (false when there is none); with it
    // true every object member is read and its records take slot as their
    // slot. Complete channels are stored even when the result is false.
    bool ParseAudOutputRouting(const rapidjson::Value& section, bool allSlots, int slot);
    // The levels of the walk; each works on the work record.
    bool ParseAORPairs(const rapidjson::Value& pairs);
    bool ParseAORPair(const rapidjson::Value& pair);
    bool ParseAOROutputChannels(const rapidjson::Value& channels);
    bool ParseAOROutputChannel(const rapidjson::Value& channel);

    // Stores a copy of record under its key, replacing an equal key's record.
    void InsertAudChannelOutputRouting(const cAudChannelOutputRouting& record);
    // Every record reset in place (key fields included); entries stay.
    void ResetAudOutputRouting();
    // Every record cleaned up, then the map emptied.
    void ClearAudOutputRouting();
    std::shared_ptr<cAudChannelOutputRouting> GetAudChannelRouting(int slot,
                                                                   SysIOConnectorType_e connector,
                                                                   SysOutputType_e output,
                                                                   int channel) const;
    const AudChannelOutputRoutingMap_t& GetAudChannelRoutingMap() const { return mAcorMap; }

    void PrintAudOutputRouting() const;

    // Substring search in a fixed order; no text gives SOT_HP.
    static SysOutputType_e ConvertToSysOutputTypeFromString(const char* text);

private:
    bool WalkSlot(const rapidjson::Value& slotObject);

    cAudChannelOutputRouting mAcor;
    AudChannelOutputRoutingMap_t mAcorMap;
};
