/*
 * Holds the fixed table of audio inputs and answers from it which records an option card offers
 * and what the knob shows for one. OptionCardClass turns a part number into the class that
 * IsAvailableOnCard and FindSource take. FindSource walks the knob positions, looks each up by
 * SelectCode and stops where IsAvailableOnCard agrees; SourceKnobLabel turns such a record into
 * text. No function keeps state, so the caller holds the current position and the card class.
 */
#include "InputSources.h"

#include "KnobPrefixes.h"

#include <cstring>

namespace touchdeck {

// Name, InputId, InputType, InputNo, ConnectorType, Kind, ConnectorKind,
// Cage, Slot, ChannelGroup, SelectCode.
const InputSourceDef_t arrInputSources[kInputSourceCount + 1] = {
    {"SDI-1", 1, "SDI", 1, "BNC", "SDI", "BNC", 1, 0, 0, 0}, // 0
    {"SDI-2", 2, "SDI", 1, "BNC", "SDI", "BNC", 2, 0, 0, 1}, // 1
    {"SDI-3", 3, "SDI", 1, "BNC", "SDI", "BNC", 3, 0, 0, 2}, // 2
    {"SFP-1", 4, "None", 1, "SFP", "None", "SFP", 1, 0, 0, 255}, // 3
    {"SFP-2", 5, "None", 1, "SFP", "None", "SFP", 2, 0, 0, 255}, // 4
    {"SFP-3", 6, "None", 1, "SFP", "None", "SFP", 3, 0, 0, 255}, // 5
    {"AES", 7, "AES", 1, "HD15", "AES", "HD15", 1, 0, 0, 12}, // 6
    {"MADI BNC", 8, "MADI", 1, "BNC", "MADI", "BNC", 1, 0, 0, 255}, // 7
    {"MADI OPTICAL", 9, "MADI", 1, "Optical", "MADI", "Optical", 1, 0, 0, 255}, // 8
    {"AoIP", 10, "AoIP", 1, "RJ-45", "AoIP", "RJ-45", 1, 0, 0, 255}, // 9
    {"Analog", 11, "Analog", 1, "HD15", "Analog", "HD15", 1, 0, 0, 255}, // 10
    {"TOSLINK", 12, "TOSLINK", 1, "Optical", "TOSLINK", "Optical", 1, 0, 0, 29}, // 11
    {"SDI", 4, "SDI", 1, "SFP", "SDI", "SFP", 1, 0, 0, 3}, // 12
    {"2022", 4, "ST-2022", 1, "SFP", "ST-2022", "SFP", 1, 0, 0, 4}, // 13
    {"2110", 4, "ST-2110", 1, "SFP", "ST-2110", "SFP", 1, 0, 0, 5}, // 14
    {"SDI", 5, "SDI", 1, "SFP", "SDI", "SFP", 2, 0, 0, 6}, // 15
    {"2022", 5, "ST-2022", 1, "SFP", "ST-2022", "SFP", 2, 0, 0, 7}, // 16
    {"2110", 5, "ST-2110", 1, "SFP", "ST-2110", "SFP", 2, 0, 0, 8}, // 17
    {"SDI", 6, "SDI", 1, "SFP", "SDI", "SFP", 3, 0, 0, 9}, // 18
    {"2022", 6, "ST-2022", 1, "SFP", "ST-2022", "SFP", 3, 0, 0, 10}, // 19
    {"2110", 6, "ST-2110", 1, "SFP", "ST-2110", "SFP", 3, 0, 0, 11}, // 20
    {"MADI CH 1-16", 8, "MADI.BNC", 1, "MADI", "MADI", "BNC", 1, 0, 1, 13}, // 21
    {"MADI CH 17-32", 8, "MADI.BNC", 1, "MADI", "MADI", "BNC", 1, 0, 2, 14}, // 22
    {"MADI CH 33-48", 8, "MADI.BNC", 1, "MADI", "MADI", "BNC", 1, 0, 3, 15}, // 23
    {"MADI CH 49-64", 8, "MADI.BNC", 1, "MADI", "MADI", "BNC", 1, 0, 4, 16}, // 24
    {"MADI CH 1-16", 9, "MADI.Optical", 1, "MADI", "MADI", "Optical", 1, 0, 1, 17}, // 25
    {"MADI CH 17-32", 9, "MADI.Optical", 1, "MADI", "MADI", "Optical", 1, 0, 2, 18}, // 26
    {"MADI CH 33-48", 9, "MADI.Optical", 1, "MADI", "MADI", "Optical", 1, 0, 3, 19}, // 27
    {"MADI CH 49-64", 9, "MADI.Optical", 1, "MADI", "MADI", "Optical", 1, 0, 4, 20}, // 28
    {"AoIP CH 1-16", 10, "AoIP", 1, "RJ-45", "AoIP", "RJ-45", 1, 0, 1, 21}, // 29
    {"AoIP CH 17-32", 10, "AoIP", 1, "RJ-45", "AoIP", "RJ-45", 1, 0, 2, 22}, // 30
    {"AoIP CH 33-48", 10, "AoIP", 1, "RJ-45", "AoIP", "RJ-45", 1, 0, 3, 23}, // 31
    {"AoIP CH 49-64", 10, "AoIP", 1, "RJ-45", "AoIP", "RJ-45", 1, 0, 4, 24}, // 32
    {"XLR", 11, "Analog", 1, "XLR", "Analog", "XLR", 1, 0, 0, 25}, // 33
    {"DB25", 11, "Analog", 1, "DB25", "Analog", "DB25", 1, 0, 0, 26}, // 34
    {"Unbal-Anlg-1", 11, "Analog", 1, "6.35mm", "Analog", "6.35mm", 1, 0, 0, 27}, // 35
    {"Unbal-Anlg-2", 11, "Analog", 1, "6.35mm", "Analog", "6.35mm", 2, 0, 0, 28}, // 36
    {}, // end of the table
};

namespace {

// The classes have no ranking: the availability rules below compare them for equality only, so a
// class added here without a rule there gets just the sources open to every card.
struct CardClass
{
    const char* partNumber;
    int cardClass;
};
constexpr CardClass kCardClasses[] = {
    {"604632", 10}, {"604631", 11}, {"604748", 13}, {"604859", 5}, {"604217", 3},
};

bool OneOf(int cardClass, std::initializer_list<int> classes)
{
    for (int c : classes)
        if (c == cardClass)
            return true;
    return false;
}

// Names repeat in the table ("SDI" stands in three records), so a name tells records apart only
// within one input group.
bool NameIs(const InputSourceDef_t& source, const char* name)
{
    return std::strcmp(source.Name, name) == 0;
}

// The analogue connectors each card class offers.
bool AnalogAvailable(const InputSourceDef_t& source, int cardClass)
{
    if (NameIs(source, "XLR"))
        return true;
    if (NameIs(source, "DB25"))
        return cardClass == 11;
    if (NameIs(source, "Unbal-Anlg-1") || NameIs(source, "Unbal-Anlg-2"))
        return cardClass == 13;
    // The group record "Analog" ends here too, as its name is none of the four connectors.
    return false;
}

} // namespace

int OptionCardClass(const char* partNumber)
{
    // strcmp must not be given null, so a null part number skips the table.
    if (partNumber != nullptr)
        for (const CardClass& c : kCardClasses)
            if (std::strcmp(partNumber, c.partNumber) == 0)
                return c.cardClass;
    return kNoOptionCard;
}

// Judges by InputId, which a group shares with its members, so one case covers them all: record 17
// ("2110", InputId 5) passes for classes 5 and 3 and fails for 10.
bool IsAvailableOnCard(const InputSourceDef_t& source, int cardClass)
{
    switch (source.InputId) {
    case 1: case 2: case 4: case 7: case 8: case 9:
        return true;
    case 3:
        return cardClass == 3;
    case 5:
        return OneOf(cardClass, {5, 3});
    case 6:
        return cardClass == 5;
    case 10:
        return OneOf(cardClass, {10, 13});
    // The members of this group differ by connector, so InputId alone cannot decide.
    case 11:
        return AnalogAvailable(source, cardClass);
    case 12:
        return OneOf(cardClass, {10, 11});
    // The all-zero end record has InputId 0 and lands here.
    default:
        return false;
    }
}

// *code must already be within 0..29: the wrap comes only after a step, so -1 or 30 on entry
// matches no record and gives null. With class 14, *code 6 and step 1, positions 6 to 11 belong to
// InputId 5 and 6 and are refused; the walk ends on 12, "AES".
const InputSourceDef_t* FindSource(int* code, int step, int cardClass)
{
    // Each position is looked at once at most: a card that offered nothing
    // ends the walk instead of circling.
    for (int tries = 0; tries <= kKnobPositions; ++tries) {
        const InputSourceDef_t* found = nullptr;
        for (int r = 0; r < kInputSourceCount && found == nullptr; ++r)
            if (arrInputSources[r].SelectCode == *code)
                found = &arrInputSources[r];
        if (found == nullptr)
            return nullptr;
        if (IsAvailableOnCard(*found, cardClass))
            return found;
        *code += step;
        // Past either end the walk goes on from the other: -1 becomes 29 and 30 becomes 0. A step
        // of 99 overshoots from any position, which is how it reaches 0.
        if (*code < 0)
            *code = kKnobPositions - 1;
        else if (*code > kKnobPositions - 1)
            *code = 0;
    }
    // Reached when every try met a refused record, for instance with step 0 on one.
    return nullptr;
}

QString SourceKnobLabel(const InputSourceDef_t& source)
{
    const QString prefix = QString::fromLatin1(kKnobSourcePrefix);
    if (source.ChannelGroup == 0)
        return prefix + QString::fromLatin1(source.Name);
    if (source.InputId == 10)
        return prefix + QStringLiteral("%1-%2").arg(QString::fromLatin1(source.InputType)).arg(source.ChannelGroup);
    // Record 22 (InputType "MADI.BNC", ConnectorType "MADI", group 2) gives "MADI.BNC MADI-2"
    // after the prefix.
    return prefix + QStringLiteral("%1 %2-%3")
                        .arg(QString::fromLatin1(source.InputType))
                        .arg(QString::fromLatin1(source.ConnectorType).left(4))
                        .arg(source.ChannelGroup);
}

} // namespace touchdeck
