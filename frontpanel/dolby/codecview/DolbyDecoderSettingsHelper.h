#pragma once
// The Dolby meter page's speaker layouts (sixteen display slots each, chosen
// by the decoder's speaker configuration for a Dolby zoom pair), the short
// loudspeaker labels shown under the meters, and the seven rows of a Dolby
// loudness readout that a loudness box can step through with an encoder.
// GUI thread only.

#include "DolbyLoudnessRecord.h"

#include "JsonParseMetersInfo.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>

class cLoudnessDisplayWidget;

// Index of a speaker layout: the speaker configuration texts "2.0" .. "7.1.4"
// give 0..6; any other text 7.
enum eSpeakerConfigData : int {
    SPEAKER_CONFIG_2_0 = 0,
    SPEAKER_CONFIG_5_1 = 1,
    SPEAKER_CONFIG_7_1 = 2,
    SPEAKER_CONFIG_5_1_2 = 3,
    SPEAKER_CONFIG_5_1_4 = 4,
    SPEAKER_CONFIG_7_1_2 = 5,
    SPEAKER_CONFIG_7_1_4 = 6,
    SPEAKER_CONFIG_OTHER = 7,
};

constexpr int kSpeakerLayoutSlots = 16;
constexpr int kSpeakerLabelSize = 5; // at most 4 characters and the terminator
constexpr int kLoudnessRows = 7;

// One row of the loudness readout.
struct LoudnessData
{
    char title[32];
    char colourName[32]; // a colour of the named colour map
    char value[16];
    char unit[16];
    int32_t type; // 0..6, the row's place
};

// The layout index of a speaker configuration text.
eSpeakerConfigData SpeakerConfigIndex(const char* text);
// The label of a route text ("Left" -> "L"); empty for any other text. The
// text is read up to its terminator or `size` bytes.
const char* SpeakerLabelOfRoute(const char* route, size_t size);

class cDolbyDecoderSettingsHelper : public QObject
{
    Q_OBJECT

public:
    explicit cDolbyDecoderSettingsHelper(QObject* parent = nullptr);

    // Layout 0..6 for an index below 7, else the layout of every other
    // configuration; kSpeakerLayoutSlots slots, unused ones all zero.
    static const DisplaySlotConfig_t* GetDolbyChannelConfig(int index);
    // The label of each of the first `count` slots' routes (count at most
    // kSpeakerLayoutSlots; the labels array holds at least count entries).
    static void GetSpeakerString(const DisplaySlotConfig_t* slotSet, int count, char (*labels)[kSpeakerLabelSize]);

    // The speaker-type name of 0..15; another index prints a console line
    // and gives an empty text.
    QString GetSpeakerTypeStr(int index) const;
    // "{MuteOnRecall,DisplayNumber,ClusterName,ClusterId,ChanRoute,ChannelNumber}"
    // on Qt's debug output; the same text is returned.
    static QString PrintDolbyConfig(const DisplaySlotConfig_t* slot);

    // Loudness rows.
    const LoudnessData* SetLoudnessWidgetData() const { return mpRows; }
    const LoudnessData& GetNextLoudnessData();
    const LoudnessData& GetPrevLoudnessData();
    int CurrentRow() const { return miCurrentRow; }
    void SetDolbyWidget(cLoudnessDisplayWidget* widget);
    // -1 steps back, +1 forward (with wrap-around); true when a row was shown.
    bool ParseLeftBottomRotaryEvent(int direction);
    void ResetLoudnessWidget();
    void SetLoudnessData(const dlb_pwk_m_loud_meter_callback_data* data);
    static QString GetIntegratedGatingText(int gating);
    static QString GetShortTerm10SText(int gating);

private:
    void ShowRow(const LoudnessData& row);

    QMap<int, QString> mSpeakerTypes;
    const LoudnessData* mpRows;
    cLoudnessDisplayWidget* mpWidget = nullptr;
    int miCurrentRow = 0;
};
