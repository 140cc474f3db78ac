/*
 * Turns a JSON preset document into the in-memory model, which is reset first and reset again if
 * the document is refused. ParsePreset drives the work: the required sections decide success, then
 * the optional members, flow configuration, SDI output and routing are read even when those
 * sections have failed. The final reset therefore does not undo everything, because the members
 * that ResetPreset leaves alone keep what a refused document wrote. The lookups by meter at the
 * end first find the meter's cluster and then ask the cluster set.
 */
#include "PresetParser.h"

#include "EmsetConfParser.h"
#include "JsonHelpers.h"
#include "LogRate.h"
#include "Logger.h"
#include "MqPreset.h"

#include <cstdint>
#include <exception>

using namespace jsonhelpers;

// A console line of the parser, in its own form (file, line, quoted text).
#define PRESET_CONSOLE(format, ...)                                                                           \
    Logger::Fprintf(stdout, "%s|%u| \"" format "\"", "PresetParser.cpp", static_cast<unsigned>(__LINE__), \
                    ##__VA_ARGS__)
// A line of the flow configuration: a peer can send documents without end,
// taken or failed, so at its rate gate's pace (LogRate.h), after the count
// of those held back; a gate for documents taken and one for those that
// failed, so a flood of either leaves the other's first line.
#define PRESET_EMSET_LINE(taken, text)                                          \
    do {                                                                         \
        if (taken)                                                               \
            LOG_LIMITED_THROUGH(PRESET_CONSOLE, LOG_HELD_BACK_TEXT, text);       \
        else                                                                     \
            LOG_LIMITED_THROUGH(PRESET_CONSOLE, LOG_HELD_BACK_TEXT, text);       \
    } while (0)

// The three members initialised here are those of this class that ResetPreset does not touch, so
// without these values they would start undefined.
cPresetParser::cPresetParser(int maxMeters)
    : cMeterSet(maxMeters), cClusterSet(maxMeters), miCount(-1), mllPubTS(0), miSpeakerDelayMs(0)
{
    ResetPreset();
}

// Runs at the start of each parse and again after a failed one. A member added to the class
// carries over from one preset to the next unless it is reset here.
void cPresetParser::ResetPreset()
{
    ResetMeters();
    ResetClusterSet();
    ResetSysClock();
    ResetVideo();
    ResetDecoderSettings();
    msPresetName.clear();
    msProgramName.clear();
    msGroupName.clear();
    mbRepub = false;
    mbIsSourceSelected = false;
    mbApplyCommonDolbyConf = true;
    mbApplyDZMeterScreen = false;
    miSDIOut = 0;
}

// Text that ParseObject refuses returns early: the model and emset are already reset by then, but
// the routing map still holds what the previous document left.
bool cPresetParser::ParsePreset(const char* text, bool routing, bool allSlots, int slot,
                                cEmsetConfParser* emset)
{
    ResetPreset();
    if (emset != nullptr)
        emset->ResetEmsetConfParser();
    rapidjson::Document doc;
    if (!ParseObject(doc, text))
        return false;
    bool ok = false;
    try {
        // Only this call and the catch block decide the result. The steps below run for a failed
        // document too, so {"Count":7} is refused and still sets the count to 7.
        ok = ParseSections(doc);
        ParseOptionalMembers(doc);
        if (emset != nullptr)
            ParseEmset(doc, *emset, ok);
        // An unsigned selection; one beyond the int range is skipped.
        uint32_t sdiOut = 0;
        // The bound keeps the cast from changing the value: 4294967295 is left out and miSDIOut
        // stays at the 0 from the reset.
        if (ReadUint(doc, mqpreset::kSdiOut, sdiOut) && sdiOut <= INT32_MAX)
            miSDIOut = static_cast<int>(sdiOut);
        // Both branches drop the old routes first, so none of them outlast a document that gets
        // this far.
        if (routing)
            ParseRouting(doc, allSlots, slot);
        else
            ClearAudOutputRouting();
    } catch (const std::exception& e) {
        Logger::Fprintf(stderr, "Exception %s", e.what());
        ok = false;
    }
    // Comes after the optional members, so names and flags read from a refused document are
    // dropped as well.
    if (!ok)
        ResetPreset();
    return ok;
}

// The required sections and the two optional source objects.
bool cPresetParser::ParseSections(const rapidjson::Value& root)
{
    // Starting at false makes a missing "Clusters" a failure without a check of its own.
    bool ok = false;
    if (const rapidjson::Value* clusters = Member(root, mqpreset::kClusters))
        ok = ParseClusterSet(*clusters, this);
    const rapidjson::Value* meters = Member(root, mqpreset::kMeterSet);
    // The parse call stands left of ok on purpose: with ok first, an earlier failure would skip
    // the parsing of this section.
    ok = meters != nullptr && ParseMeterSet(*meters) && ok;
    const rapidjson::Value* clock = Member(root, mqpreset::kSystemClockSource);
    ok = clock != nullptr && ParseSysClock(*clock) && ok;
    if (const rapidjson::Value* dolby = Member(root, mqpreset::kDolbyInputSource))
        ok = ParseDolby(*dolby) && ok;
    if (const rapidjson::Value* video = Member(root, mqpreset::kVideoSource))
        ok = ParseVideo(*video) && ok;
    return ok;
}

// The results of the reads are ignored, so a missing or mistyped member never fails the preset. It
// keeps its current value: the reset default for names and mbRepub, the previous document's value
// for count, time stamp and delay.
void cPresetParser::ParseOptionalMembers(const rapidjson::Value& root)
{
    if (const rapidjson::Value* decoder = ObjectMember(root, mqpreset::kDolbyDecoderConf))
        ParseDolbyDecoderSettingsObject(*decoder);
    if (const rapidjson::Value* names = ObjectMember(root, mqpreset::kName)) {
        ReadString(*names, mqpreset::kPresetName, msPresetName);
        ReadString(*names, mqpreset::kProgramName, msProgramName);
        ReadString(*names, mqpreset::kGroupName, msGroupName);
    }
    ReadInt(root, mqpreset::kCount, miCount);
    ReadUint64(root, mqpreset::kPubTS, mllPubTS);
    ReadUint(root, mqpreset::kSpeakerDelayMs, miSpeakerDelayMs);
    ReadBool(root, mqpreset::kRepub, mbRepub);
}

// Returns nothing, so the flow configuration cannot fail a preset; taken only picks the rate gate.
// Without a section, emset stays as ParsePreset reset it.
void cPresetParser::ParseEmset(const rapidjson::Value& root, cEmsetConfParser& emset, bool taken)
{
    const rapidjson::Value* section = Member(root, mqpreset::kEmsetConfig);
    if (section == nullptr) {
        PRESET_EMSET_LINE(taken, "No EmsetConfig found");
        return;
    }
    PRESET_EMSET_LINE(taken, "EmsetConfig Parser");
    emset.ParseEmsetConf(*section);
}

// The map is reset before the section is looked up, so a document without one does not keep the
// old routes, and nothing is printed for it.
void cPresetParser::ParseRouting(const rapidjson::Value& root, bool allSlots, int slot)
{
    ResetAudOutputRouting();
    const rapidjson::Value* section = ObjectMember(root, mqpreset::kAudioOutputRouting);
    if (section == nullptr)
        return;
    ParseAudOutputRouting(*section, allSlots, slot);
    PrintAudOutputRouting();
}

// A meter without a cluster has id -1, which goes on unchecked; the cluster set answers it with
// def.
bool cPresetParser::GetMuteOnPresetRecallForMeter(int meter, bool def) const
{
    return GetMuteOnPresetRecall(GetClusterId(meter), def);
}

AudioChannelsClusterType_e cPresetParser::GetCusterTypeForMeter(int meter) const
{
    return GetCusterType(GetClusterId(meter));
}

const char* cPresetParser::GetCusterTypeStrForMeter(int meter) const
{
    return GetCusterTypeStr(GetClusterId(meter));
}

const char* cPresetParser::GetClusterNameForMeter(int meter) const
{
    return GetClusterName(GetClusterId(meter));
}

int cPresetParser::GetCusterNumberOfMetersForMeter(int meter) const
{
    return GetNumberOfMeters(GetClusterId(meter), 0);
}

// This file's shorthands end here: sources are compiled in batches.
#undef PRESET_EMSET_LINE
#undef PRESET_CONSOLE
