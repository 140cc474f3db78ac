#pragma once
// A page that shows an audio meter the way the programs' meter pages do:
// the page paints the meter in its own paintEvent.

#include "meters/AudioMeter.h"
#include "pages/PageBase.h"

#include "JsonParseMetersInfo.h"

#include <QPainter>

#include <cstring>
#include <vector>

class cMeterHost : public cPageBase
{
public:
    explicit cMeterHost(QWidget* parent = nullptr)
        : cPageBase(parent)
        , mpMeter(new cAudioMeter(this))
    {
    }

    cAudioMeter& Meter() { return *mpMeter; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        mpMeter->UpdateDisplayContent(&painter);
    }

private:
    cAudioMeter* mpMeter;
};

// One slot of a test configuration.
inline DisplaySlotConfig_t Slot(int meter, const char* cluster, int clusterId, const char* route = "Left",
                                int channel = -1, bool phase = true, bool muteOnRecall = false, int gainDb = 0)
{
    DisplaySlotConfig_t s{};
    s.MuteOnRecall = muteOnRecall;
    s.DisplayNumber = uint8_t(meter);
    std::strncpy(s.ClusterName, cluster, sizeof s.ClusterName - 1);
    s.ClusterId = uint8_t(clusterId);
    std::strncpy(s.ChanRoute, route, sizeof s.ChanRoute - 1);
    s.ChannelNumber = uint8_t(channel < 0 ? meter : channel);
    s.PhaseShow = phase;
    s.VolumeDb = int16_t(gainDb);
    return s;
}

// `sizes` consecutive clusters named "PGM1", "PGM2" ... with ids 1, 2 ...;
// meters numbered 1.. in order, routes alternating Left and Right.
inline std::vector<DisplaySlotConfig_t> Clusters(std::initializer_list<int> sizes)
{
    static const char* const names[] = {"PGM1", "PGM2", "PGM3", "PGM4", "PGM5", "PGM6", "PGM7", "PGM8"};
    std::vector<DisplaySlotConfig_t> slotSet;
    int id = 1;
    for (int size : sizes) {
        for (int i = 0; i < size; ++i) {
            const int meter = int(slotSet.size()) + 1;
            slotSet.push_back(Slot(meter, names[(id - 1) % 8], id, meter % 2 ? "Left" : "Right"));
        }
        ++id;
    }
    return slotSet;
}
