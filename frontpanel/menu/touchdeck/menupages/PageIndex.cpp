/*
 * Translates between page indices and text with two constant tables: one finds the page for a
 * menu-information name, the other the title for a page index. Both lookups answer unknown input
 * with a fixed value, PAGE_NONE or an empty title, so callers need no separate error path.
 */
#include "PageIndex.h"

#include <cstring>

namespace touchdeck {

namespace {

struct MenuName_t
{
    const char* name;
    int page;
};

const MenuName_t kMenuNames[] = {
    {"Loudness Menu", PAGE_LOUDNESS_MENU},       {"Source Select", PAGE_SOURCE_SELECT},
    {"All Presets", PAGE_ALL_PRESETS},           {"Preset Favorites", PAGE_PRESET_FAVOURITES},
    {"Unit Settings", PAGE_UNIT_SETTINGS},       {"System Options", PAGE_SYSTEM_OPTIONS},
    {"Loudness Meter", PAGE_LOUDNESS_METER},     {"Loudness Settings", PAGE_LOUDNESS_SETTINGS},
    {"Meter Scales", PAGE_METER_SCALES},         {"Analog Config", PAGE_ANALOG_CONFIG},
    {"Network Settings", PAGE_NETWORK},          {"System Details", PAGE_SYSTEM_INFO},
    {"Factory Reset", PAGE_FACTORY_RESET},       {"System Update", PAGE_SYSTEM_UPDATE},
    {"System Reboot", PAGE_SYSTEM_REBOOT},       {"Speaker Options", PAGE_SPEAKER_OPTIONS},
    {"Unit Config", PAGE_UNIT_CONFIG},           {"Phase Config", PAGE_PHASE_CONFIG},
    {"HDMI Settings", PAGE_HDMI_SETTINGS},       {"Passcode Settings", PAGE_PASSCODE_SETTINGS},
};

// Indexed by PageIndex_e, so the order must follow the enum. A missing entry would leave a null
// pointer at the end of the array, and PageTitle would return it.
const char* const kTitles[PAGE_COUNT] = {
    "",
    "Loudness\nMenu",
    "Source \nSelect",
    "All \nPresets",
    "Preset \nFavorites",
    "Unit \nSettings",
    "System \nOptions",
    "Show \nVideo",
    "Loudness \nMeter",
    "Loudness \nSettings",
    "Meter \nScales",
    "Network \nSettings",
    "System \nInformation",
    "Factory Reset",
    "System Update",
    "System Reboot",
    "Tone Settings",
    "Tone Settings",
    "Notification",
    "LCD Settings",
    "Phase Config",
    "HDMI Settings",
    "Audio Meters",
    "Dolby Programs",
    "Analog Config",
    "Passcode",
    "Passcode \n Settings",
};

} // namespace

int PageOfMenuName(const char* name)
{
    // strcmp must not be given a null pointer, so null is answered before the scan.
    if (name == nullptr)
        return PAGE_NONE;
    for (const MenuName_t& entry : kMenuNames)
        if (std::strcmp(name, entry.name) == 0)
            return entry.page;
    return PAGE_NONE;
}

const char* PageTitle(int page)
{
    // PAGE_COUNT (27) and PAGE_NONE (28) both fail the upper bound and give the empty title.
    return page >= 0 && page < PAGE_COUNT ? kTitles[page] : "";
}

} // namespace touchdeck
