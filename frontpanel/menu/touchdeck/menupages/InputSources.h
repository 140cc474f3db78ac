#pragma once
// The unit's audio inputs as the source page offers them: 12 input groups
// (records 0..11, a group's own record is InputId - 1) and 25 members of
// the groups with members (records 12..36), then one all-zero record that
// ends the table. A selectable record carries its knob position 0..29
// (every position belongs to exactly one record); 255 marks a group record
// that only opens its members. Which sources the knob offers depends on the
// installed option card's class.

#include <QString>

#include <cstdint>

namespace touchdeck {

struct InputSourceDef_t
{
    char Name[32];
    uint8_t InputId; // input group 1..12
    char InputType[32];
    uint8_t InputNo;
    char ConnectorType[32];
    char Kind[32];
    char ConnectorKind[32];
    uint8_t Cage;
    uint8_t Slot;
    uint8_t ChannelGroup; // 0, or the 16-channel group 1..4 of a stream
    uint8_t SelectCode;   // knob position, or kGroupOnly
};

constexpr int kInputSourceCount = 37;
constexpr int kInputGroupCount = 12;
constexpr int kKnobPositions = 30;
constexpr uint8_t kGroupOnly = 255;
// The option card's class before any hardware information, and for an
// unknown part number.
constexpr int kNoOptionCard = 14;

extern const InputSourceDef_t arrInputSources[kInputSourceCount + 1];

// The class of the option card of that part number: "604632" 10, "604631"
// 11, "604748" 13, "604859" 5, "604217" 3, any other text (or null) 14.
int OptionCardClass(const char* partNumber);

// Whether the card class offers the record (groups SDI-1, SDI-2, SFP-1,
// AES and both MADI always).
bool IsAvailableOnCard(const InputSourceDef_t& source, int cardClass);

// The record of knob position *code, or the next available one walking by
// step (-1, +1; 99 falls back to position 0), with *code moved to it. Null
// when the position has no record.
const InputSourceDef_t* FindSource(int* code, int step, int cardClass);

// "SRC : " and the name; "SRC : <InputType> <first four of ConnectorType>-<group>"
// for a channel group, "SRC : AoIP-<group>" for the AoIP groups.
QString SourceKnobLabel(const InputSourceDef_t& source);

} // namespace touchdeck
