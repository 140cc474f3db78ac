#pragma once
// Turns a Dolby decoder status into the ten display slots of the Dolby meter
// page (DolbyClusterTables.h): cluster names and ids, mute-on-recall flags,
// meter and channel numbers and route texts. GUI thread only.

#include "DolbyClusterTables.h"

#include "JsonParseMetersInfo.h"
#include "MqDolbyDecoderStatus.h"

#include <QObject>

#include <cstdint>

// What decides a status's layout: the codec family and the acmod or program
// configuration as the decoder sent it. Two statuses with equal keys get the
// same slots.
struct DolbyLayoutKey_t
{
    int32_t family; // 1 Dolby E, 2 Dolby Digital (Plus), 0 PCM or anything else
    int32_t value;  // acmod or program configuration; 0 for PCM

    bool operator==(const DolbyLayoutKey_t& other) const
    {
        return family == other.family && value == other.value;
    }
    bool operator!=(const DolbyLayoutKey_t& other) const { return !(*this == other); }
};

class cDolbyClusterHelper : public QObject
{
    Q_OBJECT

public:
    explicit cDolbyClusterHelper(QObject* parent = nullptr);

    static DolbyLayoutKey_t LayoutKeyOf(const DecoderStatus_t& status);
    // kCodecModeDolbyE: Dolby E by ProgramConfig; kCodecModeDolbyDigital and
    // kCodecModeDolbyDigitalPlus: Dolby Digital by Acmod; anything else PCM.
    // Out-of-range values are replaced (with a console line) as the table
    // functions do.
    static const DolbyModeConfig_t* ChooseLayout(const DecoderStatus_t& status);

    // All ten slots zeroed with MuteOnRecall 1; next cluster id 1.
    void ClearAllConfigs();
    // Maps the status to the ten slots and returns the first; the slots stay
    // as they are until the next call. A null status gives the PCM layout.
    DisplaySlotConfig_t* GetDolbyChannelConfig(const DecoderStatus_t* status);

    uint8_t SlotCount() const { return muSlotCount; }
    const DisplaySlotConfig_t* Slots() const { return mSlots; }

private:
    void FillCluster(const DolbyModeConfig_t& layout, const DolbyClusterDef_t& cluster);

    uint8_t muSlotCount = 0;
    uint8_t muNextClusterId = 1;
    DisplaySlotConfig_t mSlots[kDolbyMeters] = {};
};
