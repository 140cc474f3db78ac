/*
 * Owns a fixed table of meters, created once and addressed by an index counted from 0, and fills
 * it from a JSON object whose member names count from 1. The setters and getters go through Find,
 * so a bad index ends in false or a fallback value and never creates a map entry. ParseMeterSet
 * turns each name into an index, lets that meter parse its own value and gathers the results and
 * Dolby flags. Meters the object does not name keep their state; ResetMeters clears them.
 */
#include "MeterSet.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The meter number of a member name: a base-10 int from its leading digits
// (leading white space and a sign allowed, trailing characters ignored).
// False when there are no digits or the number does not fit an int.
bool MeterNumberFromName(const char* name, int& number)
{
    char* end = nullptr;
    // strtol sets errno only on failure, so an older ERANGE would otherwise be taken for this
    // call's.
    errno = 0;
    long value = strtol(name, &end, 10);
    // Both range tests are needed: ERANGE reports what does not fit a long, and the comparisons
    // catch the rest where long is wider than int.
    if (end == name || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    number = static_cast<int>(value);
    return true;
}

} // namespace

cMeterSet::cMeterSet(int maxMeters) : miMaxAudioMeters(maxMeters), mbIsDolbySource(false)
{
    InitMeters();
}

cMeterSet::~cMeterSet()
{
    mMeters.clear();
}

void cMeterSet::InitMeters()
{
    for (int i = 0; i < miMaxAudioMeters; ++i)
        mMeters[i] = std::make_shared<cMeter>(i);
}

// Resets the meters in place, so owners handed out by GetMeter go on sharing the live objects.
void cMeterSet::ResetMeters()
{
    mbIsDolbySource = false;
    for (auto& entry : mMeters)
        entry.second->ResetMeter();
}

// The returned pointer does not own the meter; the map keeps it alive.
cMeter* cMeterSet::Find(int meter) const
{
    if (meter < 0 || meter >= miMaxAudioMeters)
        return nullptr;
    auto it = mMeters.find(meter);
    return it == mMeters.end() ? nullptr : it->second.get();
}

bool cMeterSet::SetClusterId(int meter, int id)
{
    cMeter* m = Find(meter);
    if (m == nullptr)
        return false;
    m->SetClusterId(id);
    return true;
}

bool cMeterSet::SetVolumeDb(int meter, int db)
{
    cMeter* m = Find(meter);
    if (m == nullptr)
        return false;
    m->SetVolumeDb(db);
    return true;
}

bool cMeterSet::SetSpeakerType(int meter, AudioSpeakerType_e type)
{
    cMeter* m = Find(meter);
    if (m == nullptr)
        return false;
    m->SetSpeakerType(type);
    return true;
}

// -1 also stands for an existing meter without a cluster, so it does not prove that the index is
// bad.
int cMeterSet::GetClusterId(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? -1 : m->GetClusterId();
}

int cMeterSet::GetVolumeDb(int meter, int def) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? def : m->GetVolumeDb();
}

int cMeterSet::GetDelayMs(int meter, int def) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? def : m->GetDelayMs();
}

int cMeterSet::GetSlot(int meter, int def) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? def : m->GetSlot();
}

int cMeterSet::GetCage(int meter, int def) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? def : m->GetCage();
}

int cMeterSet::GetInputNo(int meter, int def) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? def : m->GetInputNo();
}

int cMeterSet::GetChannel(int meter, int def) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? def : m->GetChannel();
}

SysInputType_e cMeterSet::GetInputType(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? SIT_NONE : m->GetInputType();
}

SysIOConnectorType_e cMeterSet::GetConnectorType(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? SIOCT_NONE : m->GetConnectorType();
}

AudioSpeakerType_e cMeterSet::GetSpeakerType(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? AST_NONE : m->GetSpeakerType();
}

OutputAssignments_e cMeterSet::GetOutputAssignments(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? OPA_NONE : m->GetOutputAssignments();
}

// The text belongs to the meter, so the pointer holds only until that text is changed or the meter
// is destroyed.
const char* cMeterSet::GetInputTypeStr(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? nullptr : m->GetInputTypeStr();
}

const char* cMeterSet::GetConnectorTypeStr(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? nullptr : m->GetConnectorTypeStr();
}

const char* cMeterSet::GetSpeakerTypeStr(int meter) const
{
    const cMeter* m = Find(meter);
    return m == nullptr ? nullptr : m->GetSpeakerTypeStr();
}

std::shared_ptr<cMeter> cMeterSet::GetMeter(int meter) const
{
    if (Find(meter) == nullptr)
        return nullptr;
    // Find has already checked the index, so at() cannot throw here.
    return mMeters.at(meter);
}

bool cMeterSet::ParseMeterSet(const rapidjson::Value& value)
{
    if (!value.IsObject())
        return false;
    bool result = true;
    bool dolby = false;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        bool meterDolby = false;
        int number = 0;
        // INT_MIN is turned away because the subtraction below would overflow.
        if (!MeterNumberFromName(it->name.GetString(), number) || number == INT_MIN) {
            result = false;
            continue;
        }
        // ParseMeter stands first in the && so that it still runs after an earlier failure. Name
        // "1" goes to index 0; name "0" becomes -1, which Find rejects.
        result = ParseMeter(number - 1, it->value, meterDolby) && result;
        dolby = dolby || meterDolby;
    }
    // Rebuilt from the named meters only, and replaced even when some members failed.
    mbIsDolbySource = dolby;
    return result;
}

bool cMeterSet::ParseMeter(int index, const rapidjson::Value& value, bool& dolby)
{
    cMeter* m = Find(index);
    if (m == nullptr)
        return false;
    bool result = m->ParseMeter(value);
    // Read after parsing, so a meter whose object gave no type reports the flag it already had.
    dolby = m->IsDolbySource();
    return result;
}
