#pragma once
// The menu program's page stack: the index of each page (also the button
// identifier on the menu pages and the page number in page requests), and
// the page names the application server's menu information uses.

namespace touchdeck {

enum PageIndex_e : int {
    PAGE_MAIN_MENU = 0,
    PAGE_LOUDNESS_MENU = 1,
    PAGE_SOURCE_SELECT = 2,
    PAGE_ALL_PRESETS = 3,
    PAGE_PRESET_FAVOURITES = 4,
    PAGE_UNIT_SETTINGS = 5,
    PAGE_SYSTEM_OPTIONS = 6,
    PAGE_VIDEO = 7,
    PAGE_LOUDNESS_METER = 8,
    PAGE_LOUDNESS_SETTINGS = 9,
    PAGE_METER_SCALES = 10,
    PAGE_NETWORK = 11,
    PAGE_SYSTEM_INFO = 12,
    PAGE_FACTORY_RESET = 13,
    PAGE_SYSTEM_UPDATE = 14,
    PAGE_SYSTEM_REBOOT = 15,
    PAGE_SPEAKER_OPTIONS = 16,
    PAGE_SPEAKER_SETTINGS = 17,
    PAGE_NOTIFICATION = 18,
    PAGE_UNIT_CONFIG = 19,
    PAGE_PHASE_CONFIG = 20,
    PAGE_HDMI_SETTINGS = 21,
    PAGE_AUDIO_METERS = 22,
    PAGE_DOLBY_PROGRAMS = 23,
    PAGE_ANALOG_CONFIG = 24,
    PAGE_PASSCODE = 25,
    PAGE_PASSCODE_SETTINGS = 26,
    PAGE_COUNT = 27,
    PAGE_NONE = 28, // no page (27 is not used)
};

// The video input a source selection reports; 19 changes no page.
enum VideoInputIndices_e : int {
    VIDEO_INPUT_NO_CHANGE = 19,
};

// The page a menu-information page name names, compared exactly (case and
// spaces count); PAGE_NONE for any other name or null.
int PageOfMenuName(const char* name);

// The title a page is added to the stack with ("Loudness\nMenu", ...); the
// titles of pages 1 to 6 are the main menu's button labels.
const char* PageTitle(int page);

} // namespace touchdeck
