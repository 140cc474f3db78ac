#pragma once
// The n meters of a preset, keyed 0 to n-1 for the model's whole life.

#include "Meter.h"

#include <rapidjson/fwd.h>

#include <map>
#include <memory>

typedef std::map<int, std::shared_ptr<cMeter>> MeterMap_t;

class cMeterSet
{
public:
    explicit cMeterSet(int maxMeters);
    ~cMeterSet();

    // False when meter is outside 0 to n-1.
    bool SetClusterId(int meter, int id);
    bool SetVolumeDb(int meter, int db);
    // Leaves the meter's output assignment as it is.
    bool SetSpeakerType(int meter, AudioSpeakerType_e type);

    // Out-of-range meters give -1, the given default, the enumeration's NONE
    // value, null or an empty owner.
    int GetClusterId(int meter) const;
    int GetVolumeDb(int meter, int def) const;
    int GetDelayMs(int meter, int def) const;
    int GetSlot(int meter, int def) const;
    int GetCage(int meter, int def) const;
    int GetInputNo(int meter, int def) const;
    int GetChannel(int meter, int def) const;
    SysInputType_e GetInputType(int meter) const;
    SysIOConnectorType_e GetConnectorType(int meter) const;
    AudioSpeakerType_e GetSpeakerType(int meter) const;
    OutputAssignments_e GetOutputAssignments(int meter) const;
    const char* GetInputTypeStr(int meter) const;
    const char* GetConnectorTypeStr(int meter) const;
    const char* GetSpeakerTypeStr(int meter) const;
    std::shared_ptr<cMeter> GetMeter(int meter) const;

    int GetMaxAudioMeters() const { return miMaxAudioMeters; }
    bool IsDolbySource() const { return mbIsDolbySource; }
    void SetAsDolbySource(bool dolby) { mbIsDolbySource = dolby; }

    // The "MeterSet" object: members named by meter numbers counted from 1.
    // Every member is applied; the result is the AND of all of them. A member
    // name that is not a decimal number fitting an int fails that member.
    bool ParseMeterSet(const rapidjson::Value& value);
    // index counted from 0; dolby receives the meter's Dolby flag.
    bool ParseMeter(int index, const rapidjson::Value& value, bool& dolby);
    // Every meter back to its defaults and the Dolby flag cleared.
    void ResetMeters();

protected:
    void InitMeters();

private:
    cMeter* Find(int meter) const;

    int miMaxAudioMeters;
    bool mbIsDolbySource;
    MeterMap_t mMeters;
};
