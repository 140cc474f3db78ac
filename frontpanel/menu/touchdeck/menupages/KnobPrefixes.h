#pragma once
// The prefixes of the knob labels the list pages show on the meter displays.

namespace touchdeck {

constexpr const char* kKnobSourcePrefix = "SRC : ";
constexpr const char* kKnobPresetPrefix = "PSET : ";
constexpr const char* kKnobFavouritePrefix = "FAV : ";

} // namespace touchdeck
