#pragma once
// The bank of bar meters a front-panel page shows: up to 16 channels in
// columns, grouped into clusters, with the selected scale's lines, a
// vertical name per cluster, each channel's header and phase strip and a
// loudness bracket over one cluster. It also keeps the monitoring state the
// operator changes on the meters (channel mutes, cluster and channel solos,
// gains and speaker routes) and reports every change through its signals,
// which the page turns into requests.
//
// The page paints it: its paintEvent calls UpdateDisplayContent. GUI thread
// only. Signals carrying a pointer pass this widget's own arrays and are
// meant for direct connections (valid only during the emission).
//
// Focus mode: a new configuration moves the encoder focus to its first
// slot, and the focus stays within the shown slots (the other behaviour, a
// focus kept across configurations over all slots, is not offered).
// Slots outside what the widget holds (meter number outside 1..16, channel
// index 16 or more) are refused with a console line.

#include "meters/ChannelCluster.h"
#include "meters/CompositeMeter.h"
#include "meters/MeterHeaderLayout.h"
#include "meters/MeterLutTables.h"

#include "JsonParseMetersInfo.h"
#include "MeterData.h"
#include "SettingsTypes.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QPainter;
class QPaintDevice;

// 1: a tap (released before the page's hold time); 3: a held touch.
enum TOUCHEVENTTYPE : int {
    TOUCH_EVENT_TAP = 1,
    TOUCH_EVENT_HOLD = 3,
};

// Where a touch landed.
enum TOUCH_AREA : int {
    TOUCH_AREA_NONE = 0,
    TOUCH_AREA_CLUSTER = 1,
};

class cAudioMeter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kChannels = 16;
    static constexpr int kMeterObjects = 64;
    static constexpr int kColumns = 36;
    static constexpr int kClusters = 64;
    // The cluster id that stands for "the soloed cluster".
    static constexpr int kSoloedClusterId = 99999;
    static constexpr int kMinGainDb = -60;
    static constexpr int kMaxGainDb = 12;
    static constexpr int kHighlightMs = 5000;
    // A name's letters start this far right of its column's left edge.
    static constexpr int kNameRoomLeft = 3;

    explicit cAudioMeter(QWidget* parent = nullptr);

    // Layout
    void Init();
    void SetMeterAreaWidth(int width);
    // The cluster names end above this row (the widget's height unless a
    // page keeps the rows below for a label of its own).
    void SetNamesBottom(int y) { miNamesBottom = y; }
    // Lays out slots start .. count - 1 of a configuration of focusLimit
    // slots; clears every solo and publishes the routes and mutes.
    void SetChanConfig(uint8_t count, const DisplaySlotConfig_t* configs, uint8_t start, uint8_t focusLimit);
    // Puts one channel into a column (2 or more); false when refused.
    bool MapAudioChannelToLogicalChannel(int meterNumber, int column, const QString& clusterName, int clusterId,
                                         bool muteOnRecall, const QString& chanRoute, int channelNumber,
                                         bool phaseShow, int volumeDb);
    void IdentifyChannelClusters();
    void AdjustChannelClusterWidth();

    // Scale
    void SetMeterScale(eScales scale);
    void ChangeColorBouandary(int redDb, int yellowDb, eScales scale);
    void SetScalesForMeter(CompositeMeter* meter);

    // Levels and drawing
    // True when a shown meter's bar, peak marker or phase strip changed:
    // otherwise a repaint would draw the same picture again.
    [[nodiscard]] bool SetMeterData(const MeterData_s* levels);
    void UpdateDisplayContent(QPainter* painter);
    void SetDolbyIconColor(const QString& colourName);
    // Header texts (at most 4 characters each) instead of channel numbers,
    // or channel numbers again; then publishes the routes.
    void SetChannelRouteConfigText(bool useTexts, const char (*texts)[5], int count);
    // Detection states of channels first .. 15; pairs of 7 or of 6 on an even
    // channel and the next mark the second meter of the pair.
    void SetDolbyDetectInfo(const uint8_t* states, int first);

    // Mutes and solos. Channel mutes are 1 muted, 0 heard, index = meter
    // number - 1; every change that alters them ends in sigSetPublishMute.
    void MuteAllChannels();
    // Every cluster muted and unsoloed, cluster solo off, all channels muted.
    void MuteAllClusters();
    void ResetCachedMuteState();
    // Clusters heard again as the cache kept them before a solo.
    void setPreviousMuteState();
    // Channel mutes from the clusters' flags (channels counted from the start
    // index in column order).
    void UpdateMuteSettings();
    void PublishMuteSettings();
    // Releases the soloed channel and every highlight; the value knob goes
    // back to gains.
    void ResetChanMeterSolo();
    // The focus knob's action: highlights the meter; with a press solos it,
    // releases it when it is soloed, or asks for the Dolby zoom of its pair.
    void SetChannelSolo(int meterNumber, bool press);
    // A channel solo made on another display: only that meter is heard.
    void UpdateChannelSolo(int meterNumber);
    // Channel solo on (all muted, soloed column 0: none here) or off (the
    // cluster mutes back). The column is not used.
    void UpdateChannelSolo(int column, bool solo);
    // Solos the cluster of that name; an empty or unknown name prints a line.
    void SetClusterSolo(const char* name);
    // Each record's cluster takes its MuteOnRecall; every solo ends.
    void SetClustersMute(uint8_t count, const DisplaySlotConfig_t* configs);
    // A cluster solo made elsewhere (kSoloedClusterId: the soloed one); off
    // without a solo toggles that cluster's mute.
    void UpdateClusterSolo(int clusterId, bool solo);

    // Encoders and touch
    // Focus knob: +1 / -1 move the focus, 0 is a press (solo); 1 when the
    // step was one of those.
    int ParseRotaryEvent(int step);
    // Value knob on the soloed channel; 1 when the step was used.
    int ParseLeftBottomRotaryEvent(int step);
    void SetMeterFocusPosition(int position) { miFocusPosition = position; }
    void SetVolumeGainFlag(bool gainMode);
    // Nonzero when the touch changed something (the page then repaints).
    int ProcessMeterTouch(const QPoint& position, TOUCHEVENTTYPE type);
    bool FindTouchedCluster(const QPoint& position, int& index, TOUCH_AREA& area) const;

    // Loudness cluster
    void SetLoudnessMode(bool on) { mbLoudnessMode = on; }
    void SetLoudnessCluster(int index) { miLoudnessCluster = index; }
    void UpdateLoudnessCluster(int clusterId);
    int SetNextClusterId();
    int SetPrevClusterId();

    // What the page and the tests read
    int ShownMeters() const { return miShownMeters; }
    int StartIndex() const { return miStartIndex; }
    int NumColumns() const { return miNumColumns; }
    int ColumnWidth() const { return miColumnWidth; }
    int BarBottom() const { return miBarBottom; }
    int ColumnMeterNumber(int column) const;
    const CompositeMeter* MeterOf(int meterNumber) const;
    int NumClusters() const { return miNumClusters; }
    const ChannelCluster& Cluster(int index) const { return mClusters[index]; }
    const uint8_t* ChannelMutes() const { return muChannelMutes; }
    const uint8_t* SpeakerTypes() const { return muSpeakerTypes; }
    const int16_t* Gains() const { return miGains; }
    int FocusPosition() const { return miFocusPosition; }
    int FocusMeterNumber(int position) const;
    bool IsHighlightHidden() const { return mbHighlightHidden; }
    int LoudnessCluster() const { return miLoudnessCluster; }
    const MeterLutTables& Tables() const { return mTables; }
    // The empty column after the cluster's last meter, where its name is
    // drawn.
    int NameColumnX(const ChannelCluster& cluster) const;
    // Where the name's letters may stand in that column: clear of the
    // frames of the cluster and of the next one (3 pixels wide, centred on
    // the columns' edges), from the cluster's top down to the names' bottom.
    QRectF NameRoom(const ChannelCluster& cluster) const;

signals:
    void sigUpdateClusterSolo(int iClusterId, bool bSolo);
    void sigUpdateChannelSolo(int iColumn, bool bSolo);
    void sigUpdateClusterMute(int iClusterId, bool bMuted);
    void sigSetPublishMute(uint8_t* puMutes);
    void sigSetDolbyZoomPair(int iPair);
    void sigPublishChannelRouteInfo(int iMeterNumber, AudioSpeakerType_e iRouteType, uint8_t* uiSpeakerTypes,
                                    bool bPublish);
    void sigPublishVolumeGain(int iMeterNumber, int iVol, int16_t* uiSpeakerTypes, bool bPublish);
    void sigUpdateLoudnessCluster(int iClusterId);
    void sigUpdateVolumeGainFlag(bool bGainMode, int iValue);

public slots:
    void sltHideRotaryHighlighter();

private:
    struct FocusRange
    {
        int first;
        int last; // one past
    };
    FocusRange CurrentFocusRange() const;
    CompositeMeter* ShownMeter(int column);
    CompositeMeter* SoloedMeter();
    int ColumnOfMeter(int meterNumber) const;
    int FindClusterByName(const QString& name) const;
    int FindClusterById(int clusterId) const;
    void ReleaseSoloedMeter();
    void ClearHighlights();
    void MuteAllButChannel(int meterNumber);
    void SetCurrentScale();
    void PlaceClusterEdges(ChannelCluster& cluster) const;
    // Every shown meter's header laid out for the texts and marks it shows
    // now on the device (again only when they, the column width or the
    // resolution changed).
    void LayOutHeaders(const QPaintDevice* device);

    // True when no cluster's name column reaches into `band`.
    bool NameColumnsClearOf(const QRect& band) const;
    void DrawClusterFrames(QPainter& painter);
    void DrawLoudnessBar(QPainter& painter);
    int TapCluster(int index);
    int HoldCluster(int index);

    int miWidgetWidth = 320;
    int miWidgetHeight = 240;
    int miMeterAreaWidth = 320;
    int miNumColumns = kColumns;
    int miColumnWidth = 0;
    int miBarBottom = 216;
    int miMargin = 7;
    int miNamesBottom = 240;
    QString msHeaderKey; // what the last header layout was made for
    MeterHeaderLayout mHeaderLayout;

    CompositeMeter mMeters[kMeterObjects];
    int miColumnMeter[kColumns] = {};       // meter object shown in the column
    int miColumnMeterNumber[kColumns] = {}; // meter number shown, 0 for none
    QString mColumnClusterName[kColumns];
    int miFocusOrder[kColumns] = {};
    ChannelCluster mClusters[kClusters];
    int miNumClusters = 0;
    uint8_t muClusterCache[kClusters] = {};

    uint8_t muChannelMutes[kChannels] = {};
    uint8_t muSpeakerTypes[kChannels] = {};
    int16_t miGains[kChannels] = {};

    int miShownMeters = 0;
    int miStartIndex = 0;
    int miFocusLimit = 0;
    int miFocusPosition = 0;

    MeterLutTables mTables;
    const ScaleMark_t* mpMarks = nullptr;
    int16_t miNumMarks = 0;
    const ColorBound_t* mpBounds = nullptr;
    int16_t miNumBounds = 0;
    bool mbBallistic = false;

    bool mbLoudnessMode = false;
    int miLoudnessCluster = -1;
    // The loudness cluster index and cluster count last reported as naming
    // no cluster: the paint reports a state once, not every repaint.
    int miReportedLoudnessCluster = -1;
    int miReportedNumClusters = -1;

    QTimer mHighlightTimer;
    bool mbHighlightHidden = true;
};
