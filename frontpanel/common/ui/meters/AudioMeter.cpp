/*
 * Draws a row of audio level meters grouped into named clusters and turns touches, encoder steps
 * and outside requests into mutes and solos. SetChanConfig assigns slots to columns and must run
 * before levels, solos or mutes have meters to act on. SetMeterData then stores bar and peak rows,
 * which UpdateDisplayContent paints. Mute changes go from the clusters' audible flags through
 * UpdateMuteSettings into the channel mute array, which PublishMuteSettings sends out. The solo
 * state lives in the cMeterSoloState instance, while muClusterCache keeps the mutes to return to
 * when a cluster solo ends.
 */
#include "meters/AudioMeter.h"

#include "LogText.h"
#include "meters/MeterSoloState.h"
#include "meters/SpeakerType.h"
#include "FpConsole.h"
#include "style/SystemColor.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstring>

namespace {

// A fixed-size text field of a slot record, up to its first zero byte.
template <size_t N>
QString FieldText(const char (&field)[N])
{
    // The length is capped at the array size, so a field filled to its last byte without a zero is
    // not read past its end.
    return QString::fromUtf8(field, int(strnlen(field, N)));
}

// The solo state is reached through one shared instance and not held by the widget, so a change
// made here is seen by whatever else uses that instance.
cMeterSoloState& Solo()
{
    return *cMeterSoloState::GetInstance();
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and layout

cAudioMeter::cAudioMeter(QWidget* parent)
    : QWidget(parent)
{
    resize(miWidgetWidth, miWidgetHeight);
    mHighlightTimer.setSingleShot(true);
    if (!connect(&mHighlightTimer, &QTimer::timeout, this, &cAudioMeter::sltHideRotaryHighlighter))
        FpZevError("Meter connections failed.\n");
    Init();
}

// Sets the state before a configuration arrives. The column numbers are zeroed before
// IdentifyChannelClusters runs, so it finds no cluster.
void cAudioMeter::Init()
{
    miFocusPosition = 0;
    miShownMeters = 0;
    miStartIndex = 0;
    mbHighlightHidden = true;
    miMeterAreaWidth = miWidgetWidth;
    miNumColumns = kColumns;
    miColumnWidth = miMeterAreaWidth / miNumColumns;
    // The bars end a tenth of the height above the lower edge: a height of 480 would give 432, and
    // a margin of 480 / 32 = 15.
    miBarBottom = miWidgetHeight - miWidgetHeight / 10;
    miMargin = int(miWidgetHeight * 0.03125);
    for (int k = 0; k < kColumns; ++k) {
        miColumnMeter[k] = k;
        miColumnMeterNumber[k] = 0;
    }
    // In both arrays 1 stands for muted and 0 for audible, so all starts muted.
    std::fill(std::begin(muClusterCache), std::end(muClusterCache), uint8_t(1));
    std::fill(std::begin(muChannelMutes), std::end(muChannelMutes), uint8_t(1));
    SetMeterScale(SCALE_AES);
    IdentifyChannelClusters();
}

void cAudioMeter::SetMeterAreaWidth(int width)
{
    miMeterAreaWidth = width;
}

// Rebuilds the layout from the slots start to count - 1. The old solo and tables are cleared
// first, then slots are mapped to columns, and clusters, widths and mutes are derived from that
// mapping. With no configs, or start not below count, the widget ends up without meters.
void cAudioMeter::SetChanConfig(uint8_t count, const DisplaySlotConfig_t* configs, uint8_t start,
                                uint8_t focusLimit)
{
    // Must come before the column tables are cleared: the soloed meter is found through its
    // column, and would keep its solo mark if the column were already empty.
    ResetChanMeterSolo();
    Solo().giSystemSoloClusterId = -1;
    miFocusPosition = start;

    for (int k = 0; k < kColumns; ++k) {
        miColumnMeter[k] = 0;
        miColumnMeterNumber[k] = 0;
        mColumnClusterName[k].clear();
        miFocusOrder[k] = 0;
    }
    for (CompositeMeter& meter : mMeters)
        meter.msClusterName.clear();
    MuteAllClusters();
    ResetCachedMuteState();

    const int configured = int(count) - int(start);
    // Columns count from 1 here and from 0 in the tables. Eight slots start at column 2, which is
    // table column 1; nine or ten start one further right, and eleven or more start at column 4.
    const int firstColumn = configured < 9 ? 2 : (configured <= 10 ? 3 : 4);
    miShownMeters = 0;
    miStartIndex = start;
    miFocusLimit = focusLimit;

    if (configs != nullptr && start < count) {
        QString clusterName = FieldText(configs[start].ClusterName);
        int clusterId = configs[start].ClusterId;
        bool clusterMuteOnRecall = configs[start].MuteOnRecall;
        // Focus positions begin at start, not at 0, to match miFocusPosition, so the first encoder
        // position finds the first shown meter.
        int focusSlot = start;
        int slot = start;
        for (int column = firstColumn; slot < count && column <= kColumns; ++column) {
            const DisplaySlotConfig_t& s = configs[slot];
            if (s.ClusterId != clusterId) {
                // A new cluster begins: this column stays empty between the two.
                clusterName = FieldText(s.ClusterName);
                clusterId = s.ClusterId;
                clusterMuteOnRecall = s.MuteOnRecall;
                // Only the column advances, not the slot, so the same slot is mapped in the next
                // column, now with a matching cluster id. With clusters of six and two slots from
                // column 2, the meters take columns 2 to 7, then 9 and 10, and column 8 stays
                // empty.
                continue;
            }
            if (slot >= kChannels) {
                FpZevError("Meter slot %d is beyond the %d channels of the meter widget.\n", slot, kChannels);
            } else if (s.DisplayNumber != 0) {
                // A slot with display number 0 uses up its column but shows no meter and gets no
                // focus position.
                if (MapAudioChannelToLogicalChannel(s.DisplayNumber, column, clusterName, clusterId,
                                                    clusterMuteOnRecall, FieldText(s.ChanRoute), s.ChannelNumber,
                                                    s.PhaseShow, s.VolumeDb)) {
                    ++miShownMeters;
                    if (focusSlot < kColumns)
                        miFocusOrder[focusSlot++] = s.DisplayNumber;
                }
            }
            ++slot;
        }
    }

    emit sigPublishChannelRouteInfo(0, AST_SPEAKER_INVALID, muSpeakerTypes, true);
    // The order matters: the widths depend on the number of clusters, and the channel mutes on the
    // audible flags and column ranges set while the clusters are identified.
    IdentifyChannelClusters();
    AdjustChannelClusterWidth();
    UpdateMuteSettings();
    PublishMuteSettings();
}

// Ties a meter, numbered from 1, to a column, also numbered from 1, and fills in its record.
// Channel arrays are indexed by meter number less one, so meter 3 in column 4 uses channel 2 and
// table column 3. Returns false, with nothing changed, when either number is out of range.
bool cAudioMeter::MapAudioChannelToLogicalChannel(int meterNumber, int column, const QString& clusterName,
                                                  int clusterId, bool muteOnRecall, const QString& chanRoute,
                                                  int channelNumber, bool phaseShow, int volumeDb)
{
    if (meterNumber < 1 || column < 2)
        return false;
    if (meterNumber > kChannels || column > kColumns) {
        FpZevError("Meter %d in column %d is outside what the meter widget holds.\n", meterNumber, column);
        return false;
    }
    const int channel = meterNumber - 1;
    const int tableColumn = column - 1;
    CompositeMeter& meter = mMeters[meterNumber];
    miColumnMeter[tableColumn] = meterNumber;
    miColumnMeterNumber[tableColumn] = meterNumber;

    // The position and width are provisional; AdjustChannelClusterWidth replaces them once the
    // number of meters and clusters is known.
    meter.miX = tableColumn * (miMeterAreaWidth / 64);
    meter.miWidth = miMeterAreaWidth / 64;
    meter.miY = miBarBottom;
    meter.miHeight = miBarBottom;
    meter.mPhase.mbShown = phaseShow;
    // Meters pair up as 1 and 2, 3 and 4, and so on. The odd one carries the wider phase strip
    // that reaches to its partner.
    meter.mPhase.miExtraWidth = (meterNumber % 2 == 1) ? 5 : 0;
    meter.mBar.mfSelectionLineWidth = float(miWidgetWidth / 100);
    meter.msClusterName = clusterName;
    meter.miClusterId = clusterId;
    meter.mbMuteOnRecall = muteOnRecall;
    meter.miChannelNumber = channelNumber;
    meter.miGain = volumeDb;
    miGains[channel] = int16_t(volumeDb);

    // Dolby is not looked up as a speaker name: the channel is published with the invalid speaker
    // type, and only the route marks it as Dolby.
    if (chanRoute == QLatin1String("Dolby")) {
        muSpeakerTypes[channel] = uint8_t(AST_SPEAKER_INVALID);
        meter.miRoute = FP_ROUTE_DOLBY;
    } else {
        const QByteArray route = chanRoute.toUtf8();
        const AudioSpeakerType_e type = GetSpeakerIndexFromJsonName(route.constData());
        const int fpRoute = GetFpChannelRoute(type);
        if (fpRoute != FP_ROUTE_INVALID) {
            muSpeakerTypes[channel] = uint8_t(type);
            meter.meSpeakerType = type;
            meter.miRoute = fpRoute;
        } else {
            // An unknown route name is only reported. The meter is still shown, and its speaker
            // type and route keep the values they had.
            FP_CONSOLE_LIMITED(FpZevError,
                               "Error in getting the Speaker Option( Channel Route Name = %s  eSpeakerType = %d ) for "
                               "Front Panel. \n",
                               LogShownText(route.constData()).c_str(), int(type));
        }
    }
    // This comes after the route lookup so that channel number 0 wins over whatever route name the
    // slot carries.
    if (channelNumber == 0) {
        muSpeakerTypes[channel] = uint8_t(AST_NONE);
        meter.miChannelNumber = -1;
        meter.miRoute = FP_ROUTE_NONE;
    }
    mColumnClusterName[tableColumn] = clusterName;
    SetScalesForMeter(&meter);
    return true;
}

// Turns a cluster's column range into pixels. Columns 1 to 6 at a width of 40 give a left edge of
// 42, a right edge of 280 and a half column of 20. Must be run again whenever miColumnWidth
// changes.
void cAudioMeter::PlaceClusterEdges(ChannelCluster& cluster) const
{
    cluster.miLeftX = cluster.miFirstColumn * miColumnWidth + 2;
    cluster.miRightX = (cluster.miLastColumn + 1) * miColumnWidth;
    cluster.miHalfColumnWidth = miColumnWidth / 2;
}

// Builds the cluster list from the column tables: a run of filled neighbouring columns with the
// same cluster id becomes one cluster. Name, id and mute come from the run's first meter. The
// edges use the column width of the moment and are placed again by AdjustChannelClusterWidth.
void cAudioMeter::IdentifyChannelClusters()
{
    for (ChannelCluster& cluster : mClusters)
        cluster.Clear();
    miNumClusters = 0;
    for (int k = 0; k < kColumns && miNumClusters < kClusters;) {
        if (miColumnMeterNumber[k] == 0) {
            ++k;
            continue;
        }
        const CompositeMeter& first = mMeters[miColumnMeter[k]];
        ChannelCluster& cluster = mClusters[miNumClusters];
        cluster.mName = first.msClusterName;
        cluster.miClusterId = first.miClusterId;
        // The cache holds 1 for muted, the opposite sense of mbAudible. Both start from the recall
        // setting, so a later solo can be undone to it.
        muClusterCache[miNumClusters] = first.mbMuteOnRecall ? 1 : 0;
        cluster.mbAudible = !first.mbMuteOnRecall;
        int last = k;
        while (last + 1 < kColumns && miColumnMeterNumber[last + 1] != 0 &&
               mMeters[miColumnMeter[last + 1]].miClusterId == cluster.miClusterId)
            ++last;
        cluster.miFirstColumn = k;
        cluster.miLastColumn = last;
        PlaceClusterEdges(cluster);
        cluster.miTopY = int((1.0 - 0.7) * miBarBottom);
        cluster.miBottomY = miBarBottom - miMargin + 8;
        ++miNumClusters;
        // Skips the column after the run, which SetChanConfig leaves empty between clusters. After
        // a cluster in columns 1 to 6 the scan goes on at column 8.
        k = last + 2;
    }
}

// Shares the meter area out among the meters, one name column for each cluster and some spare
// columns. Eight meters in two clusters give 8 + 2 + 1 = 11 columns, ten give 10 + 2 + 4 = 16, and
// twelve give 12 + 2 + 3 = 17. The spare is at least 1, so the division below never meets zero.
void cAudioMeter::AdjustChannelClusterWidth()
{
    int extra = 1;
    if (miShownMeters >= 11)
        extra = 3;
    else if (miShownMeters >= 9)
        extra = 4;
    miNumColumns = miShownMeters + miNumClusters + extra;
    miColumnWidth = miMeterAreaWidth / miNumColumns;
    for (int k = 0; k < kColumns; ++k) {
        CompositeMeter* meter = ShownMeter(k);
        if (meter == nullptr)
            continue;
        meter->miX = k * miColumnWidth;
        meter->miWidth = miColumnWidth;
        // The first meter of a pair spans the gap to the second with its
        // phase strip; beside an empty column it would reach into the
        // cluster's name.
        if (ShownMeter(k + 1) == nullptr)
            meter->mPhase.miExtraWidth = 0;
    }
    for (int i = 0; i < miNumClusters; ++i)
        PlaceClusterEdges(mClusters[i]);
}

// Gives null for an empty column and for an index outside the table. Callers rely on this when
// they pass the column after the last one, or -1 for a meter that was not found or not soloed.
CompositeMeter* cAudioMeter::ShownMeter(int column)
{
    if (column < 0 || column >= kColumns || miColumnMeterNumber[column] == 0)
        return nullptr;
    return &mMeters[miColumnMeter[column]];
}

int cAudioMeter::ColumnMeterNumber(int column) const
{
    return column >= 0 && column < kColumns ? miColumnMeterNumber[column] : 0;
}

const CompositeMeter* cAudioMeter::MeterOf(int meterNumber) const
{
    return meterNumber >= 1 && meterNumber <= kChannels ? &mMeters[meterNumber] : nullptr;
}

// Number 0 marks an empty column, so it is refused here and not matched with the first gap.
int cAudioMeter::ColumnOfMeter(int meterNumber) const
{
    for (int k = 0; k < kColumns; ++k) {
        if (meterNumber != 0 && miColumnMeterNumber[k] == meterNumber)
            return k;
    }
    return -1;
}

// Gives 0 for a position without a meter; SetChannelSolo finds no column for that number and only
// clears the highlight.
int cAudioMeter::FocusMeterNumber(int position) const
{
    return position >= 0 && position < kColumns ? miFocusOrder[position] : 0;
}

// ---------------------------------------------------------------------------
// Scale

void cAudioMeter::SetCurrentScale()
{
    int16_t count = 0;
    // Marks, boundaries and the ballistic flag are kept copies of what the tables report, so this
    // has to run after each change of table. If the table returns no marks, the earlier ones stay
    // in use.
    if (const ScaleMark_t* marks = mTables.GetScales(&count)) {
        mpMarks = marks;
        miNumMarks = count;
    }
    mpBounds = mTables.GetColorBoundary(&miNumBounds);
    mbBallistic = mTables.IsBallasticPpmMeter();
}

// The meters hold their own scale lines and colour boundaries, so choosing a table is not enough:
// each shown meter is filled again.
void cAudioMeter::SetMeterScale(eScales scale)
{
    mTables.SetTable(scale);
    SetCurrentScale();
    for (int k = 0; k < kColumns; ++k) {
        if (CompositeMeter* meter = ShownMeter(k))
            SetScalesForMeter(meter);
    }
}

void cAudioMeter::ChangeColorBouandary(int redDb, int yellowDb, eScales scale)
{
    // The table is selected before its boundaries are changed, and the held values are read again
    // afterwards, so the meters are filled with the new limits.
    mTables.SetTable(scale);
    mTables.ChangeColorBouandary(redDb, yellowDb, scale);
    SetCurrentScale();
    for (int k = 0; k < kColumns; ++k) {
        if (CompositeMeter* meter = ShownMeter(k))
            SetScalesForMeter(meter);
    }
}

void cAudioMeter::SetScalesForMeter(CompositeMeter* meter)
{
    if (meter == nullptr)
        return;
    SetCurrentScale();
    meter->muScaleRows = uint16_t(mTables.Rows());
    // Lines and boundaries are removed before they are added, since this runs again for the same
    // meter on each scale change and the old ones would pile up.
    meter->RemoveScaleLines();
    for (int i = 0; mpMarks != nullptr && i < miNumMarks; ++i)
        meter->AddScaleLines(mpMarks[i].Row, mpMarks[i].Text, miMeterAreaWidth);
    meter->mBar.ColorBoundaryClear();
    meter->mPeak.ColorBoundaryClear();
    for (int i = 0; i < miNumBounds; ++i) {
        const ColorBound_t& b = mpBounds[i];
        meter->mBar.ColorBoundaryAdd(b.Level, int16_t(b.Row), b.Colour);
        meter->mPeak.ColorBoundaryAdd(b.Level, int16_t(b.Row), b.Colour);
    }
}

// ---------------------------------------------------------------------------
// Levels and drawing

bool cAudioMeter::SetMeterData(const MeterData_s* levels)
{
    if (levels == nullptr)
        return false;
    bool changed = false;
    // Channels are counted along the shown meters from the start index; an empty column uses up no
    // channel. With start 0 and column 7 empty, the meters in columns 6 and 8 take neighbouring
    // channels.
    int channel = miStartIndex;
    for (int k = 0; k < kColumns && channel < kChannels; ++k) {
        CompositeMeter* meter = ShownMeter(k);
        if (meter == nullptr)
            continue;
        // Levels arrive in hundredths and lose their fraction, so -2050 becomes -20.
        // GetMeterHeightPixels then replaces both values in place with rows of the current scale.
        int16_t ave = int16_t(levels->Ave[channel] / 100);
        int16_t peak = int16_t(levels->Peak[channel] / 100);
        mTables.GetMeterHeightPixels(&ave, &peak);
        // On a ballistic scale the bar follows the peak value as well, so bar and peak mark stand
        // on the same row.
        const float barRow = float(mbBallistic ? peak : ave);
        const float peakRow = float(peak);
        // One bit serves a pair of channels: 0 and 1 use bit 0, 6 and 7 use bit 3. A clear bit
        // means in phase.
        const bool inPhase = ((levels->PhaseIndicator >> (channel / 2)) & 1u) == 0;
        changed = changed || barRow != meter->mBar.mfLevelRow || peakRow != meter->mPeak.mfLevelRow ||
                  inPhase != meter->mPhase.mbInPhase;
        meter->mBar.mfLevelRow = barRow;
        meter->mPeak.mfLevelRow = peakRow;
        meter->mPhase.mbInPhase = inPhase;
        ++channel;
    }
    return changed;
}

// Collects the header text, mark and centre of the shown meters and hands each its place in a
// common layout, so that the headers share one font. Column 3 at a width of 40 is centred at 120 +
// 1 + 20 = 141.
void cAudioMeter::LayOutHeaders(const QPaintDevice* device)
{
    std::vector<MeterHeaderSlot_s> headers;
    std::vector<CompositeMeter*> meters;
    QString key = QString::number(miColumnWidth) + QLatin1Char('@') + QString::number(device->logicalDpiY());
    for (int k = 0; k < kColumns; ++k) {
        CompositeMeter* meter = ShownMeter(k);
        if (meter == nullptr)
            continue;
        const MeterHeaderSlot_s slot{meter->HeaderText(), meter->MarkKind(), k * miColumnWidth + 1 + miColumnWidth / 2.0,
                                     !(meter->miHeaderAlignment & Qt::AlignHCenter)};
        key += QStringLiteral("|%1:%2:%3").arg(slot.text).arg(int(slot.mark)).arg(slot.alignLeft);
        headers.push_back(slot);
        meters.push_back(meter);
    }
    // Laid out again only when texts, marks, columns or the resolution
    // changed; given to the meters on every paint (a new configuration
    // resets them).
    if (key != msHeaderKey) {
        msHeaderKey = key;
        mHeaderLayout = MeterHeaderLayout(headers, miColumnWidth, device);
    }
    for (size_t i = 0; i < meters.size() && i < mHeaderLayout.Places().size(); ++i)
        meters[i]->SetHeader(mHeaderLayout.Font(), mHeaderLayout.Places()[i]);
}

// Paints in layers: meters, scale lines, cluster names and frames, selections, then the loudness
// bar. Headers are laid out first because the meters draw with the font and place given there.
void cAudioMeter::UpdateDisplayContent(QPainter* painter)
{
    if (painter == nullptr)
        return;
    LayOutHeaders(painter->device());
    // A starting record is needed because the scale lines are drawn even when no column shows a
    // meter. Otherwise the last meter drawn supplies them.
    CompositeMeter* lastDrawn = &mMeters[miColumnMeter[0]];
    for (int k = 0; k < kColumns; ++k) {
        CompositeMeter* meter = ShownMeter(k);
        if (meter == nullptr)
            continue;
        meter->miX = k * miColumnWidth;
        meter->muScaleRows = uint16_t(mTables.Rows());
        meter->Draw(*painter);
        meter->DrawChannelRouteInfo(*painter);
        lastDrawn = meter;
    }
    // With fewer than 9 or more than 10 meters the last cluster's name
    // column is the layout's last column, which lies under the texts after
    // the scale lines' right end. The name then keeps its column and the
    // scale is labelled once, on the left: the texts there are the same, and
    // neither a name nor a scale text may stand over the other.
    const bool rightTexts = NameColumnsClearOf(lastDrawn->mLines.RightTextBand());
    // The lines leave the names out: no line runs through a letter.
    QVector<QRectF> names;
    for (int i = 0; i < miNumClusters; ++i)
        names.append(mClusters[i].NameExtent(painter->device(), NameRoom(mClusters[i])));
    lastDrawn->DrawLines(*painter, 0, 0, 0, 0, rightTexts, names);
    DrawClusterFrames(*painter);
    for (int k = 0; k < kColumns; ++k) {
        CompositeMeter* meter = ShownMeter(k);
        // A soloed meter keeps its selection frame; a merely highlighted one loses it once the
        // timer sets mbHighlightHidden.
        if (meter != nullptr && (meter->mBar.mbSolo || (meter->mBar.mbHighlight && !mbHighlightHidden)))
            meter->mBar.DrawMeterSelection(*painter);
    }
    DrawLoudnessBar(*painter);
}

// The name stands in the column right after the cluster's last meter. For a last column of 6 and a
// width of 40 that is x = 280.
int cAudioMeter::NameColumnX(const ChannelCluster& cluster) const
{
    return (cluster.miLastColumn + 1) * miColumnWidth;
}

// Tells whether the band overlaps no named cluster's column. Touching edges do not count as
// overlap: a name column from 360 to 400 is clear of a band that starts at 400.
bool cAudioMeter::NameColumnsClearOf(const QRect& band) const
{
    for (int i = 0; i < miNumClusters; ++i) {
        const ChannelCluster& cluster = mClusters[i];
        if (cluster.mName.isEmpty())
            continue;
        const int x = NameColumnX(cluster);
        if (x < band.x() + band.width() && band.x() < x + miColumnWidth)
            return false;
    }
    return true;
}

// Used both for leaving gaps in the scale lines and for drawing the names, so the gaps fall where
// the names stand.
QRectF cAudioMeter::NameRoom(const ChannelCluster& cluster) const
{
    const int x = NameColumnX(cluster);
    return QRectF(x + kNameRoomLeft, cluster.miTopY, miColumnWidth - kNameRoomLeft, miNamesBottom - cluster.miTopY);
}

// Names are drawn in all states, but the frames have an order of precedence: a channel solo hides
// them all, a cluster solo shows only blue frames, and without any solo the muted clusters get
// pink ones.
void cAudioMeter::DrawClusterFrames(QPainter& painter)
{
    for (int i = 0; i < miNumClusters; ++i) {
        ChannelCluster& cluster = mClusters[i];
        const QRectF room = NameRoom(cluster);
        cluster.miX = int(room.x()), cluster.miY = int(room.y());
        cluster.miWidth = int(room.width()), cluster.miHeight = int(room.height());
        cluster.DrawClusterName(painter, room);
    }
    const cMeterSoloState& solo = Solo();
    if (solo.bIsChannelMeterSolo)
        return;
    const int penWidth = miWidgetWidth / 100;
    bool anySoloed = false;
    for (int i = 0; i < miNumClusters; ++i) {
        const ChannelCluster& cluster = mClusters[i];
        if (!cluster.mbSolo)
            continue;
        anySoloed = true;
        painter.setPen(QPen(cSysColor::GetColor(QStringLiteral("Blue")), penWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(cluster.miLeftX, cluster.miTopY), QPoint(cluster.miRightX, cluster.miBottomY)));
    }
    // The shared flag is checked as well, since a cluster solo can be on with no cluster marked,
    // as when UpdateClusterSolo is given an id that is not shown.
    if (anySoloed || solo.bIsClusterSoloOn)
        return;
    for (int i = 0; i < miNumClusters; ++i) {
        const ChannelCluster& cluster = mClusters[i];
        if (cluster.mbAudible)
            continue;
        painter.setPen(QPen(cSysColor::GetColor(QStringLiteral("Pink")), penWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(cluster.miLeftX, cluster.miTopY - 7),
                               QPoint(cluster.miRightX, cluster.miBottomY + 3)));
    }
}

// A negative index means that no loudness cluster is chosen, and nothing is drawn. Otherwise a
// line is laid over the cluster's width, with both ends bent down by 5 pixels.
void cAudioMeter::DrawLoudnessBar(QPainter& painter)
{
    if (miLoudnessCluster < 0)
        return;
    if (miLoudnessCluster >= miNumClusters) {
        // Every repaint comes here while the state lasts (a preset of one
        // cluster under the page's first loudness cluster, 1, included):
        // the state is reported when it begins, and at the rate gate's pace
        // (LogRate.h), since peers set the cluster and the preset.
        if (miLoudnessCluster != miReportedLoudnessCluster || miNumClusters != miReportedNumClusters)
            FP_CONSOLE_LIMITED(FpZuzError, "Invalid Cluster Id for Loudness bar. %d\n", miLoudnessCluster);
        miReportedLoudnessCluster = miLoudnessCluster;
        miReportedNumClusters = miNumClusters;
        return;
    }
    // Forgets the reported state, so that a later return to an index out of range is reported as a
    // new one.
    miReportedLoudnessCluster = -1;
    miReportedNumClusters = -1;
    const ChannelCluster& cluster = mClusters[miLoudnessCluster];
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(cSysColor::GetColor(QStringLiteral("TanOrange")), miWidgetWidth / 110));
    // Above the header band (MeterHeaderLayout).
    const int top = MeterHeaderLayout::kTop - 8;
    const QPoint points[] = {{cluster.miLeftX - 10, top + 5},
                             {cluster.miLeftX, top},
                             {cluster.miRightX, top},
                             {cluster.miRightX + 8, top + 5}};
    painter.drawPolyline(points, 4);
    painter.restore();
}

void cAudioMeter::SetDolbyIconColor(const QString& colourName)
{
    for (int k = 0; k < kColumns; ++k) {
        if (CompositeMeter* meter = ShownMeter(k))
            meter->msDolbyIconColour = colourName;
    }
}

// Switches the headers between given texts and channel numbers. The texts are indexed by channel
// from the start index, not from 0, so with start 8 the first shown meter takes texts[8]. Meters
// past count keep the header they had.
void cAudioMeter::SetChannelRouteConfigText(bool useTexts, const char (*texts)[5], int count)
{
    int index = miStartIndex;
    for (int k = 0; k < kColumns; ++k) {
        CompositeMeter* meter = ShownMeter(k);
        if (meter == nullptr)
            continue;
        if (useTexts && texts != nullptr) {
            if (index >= count)
                break;
            meter->mbShowChannelNumber = false;
            // At most four bytes of the five are taken, so the text need not end in a zero.
            meter->msHeaderText = QString::fromUtf8(texts[index], int(strnlen(texts[index], 4)));
            meter->miHeaderAlignment = kHeaderLeftCentred;
        } else {
            meter->mbShowChannelNumber = true;
            meter->miHeaderAlignment = kHeaderCentred;
        }
        ++index;
    }
    emit sigPublishChannelRouteInfo(0, AST_SPEAKER_INVALID, muSpeakerTypes, true);
}

// The states are indexed by channel, not relative to first, and must reach up to the last channel.
// Channels before first keep their earlier state.
void cAudioMeter::SetDolbyDetectInfo(const uint8_t* states, int first)
{
    if (states == nullptr)
        return;
    // Channel k is meter number k + 1.
    for (int k = std::max(first, 0); k < kChannels; ++k) {
        mMeters[k + 1].miDolbyState = states[k];
        mMeters[k + 1].mbSecondOfPair = false;
    }
    // Pairs are marked in a second pass because the first one clears mbSecondOfPair as it goes and
    // would wipe a mark set one step ahead.
    for (int k = std::max(first, 0); k < kChannels; ++k) {
        // A pair starts on an even channel and needs the same pair state on both. With equal
        // states on channels 2 and 3, meter 4 becomes the second, and the extra step moves on to
        // channel 4.
        const bool pair = k % 2 == 0 && k + 1 < kChannels && states[k] == states[k + 1] &&
                          (states[k] == DOLBY_STATE_PAIR || states[k] == DOLBY_STATE_PAIR_BLUE);
        if (pair) {
            mMeters[k + 2].mbSecondOfPair = true;
            ++k;
        }
    }
}

// ---------------------------------------------------------------------------
// Mutes and solos

void cAudioMeter::MuteAllChannels()
{
    std::fill(std::begin(muChannelMutes), std::end(muChannelMutes), uint8_t(1));
}

// Clears the solo and audible flags but leaves muClusterCache alone, so setPreviousMuteState can
// bring the earlier mutes back. Nothing is sent from here; callers go on to update and publish.
void cAudioMeter::MuteAllClusters()
{
    for (ChannelCluster& cluster : mClusters) {
        cluster.mbSolo = false;
        cluster.mbAudible = false;
    }
    Solo().bIsClusterSoloOn = false;
    MuteAllChannels();
}

void cAudioMeter::ResetCachedMuteState()
{
    std::fill(std::begin(muClusterCache), std::end(muClusterCache), uint8_t(1));
}

// Undoes the mutes of a cluster solo from the cache, where 0 stands for audible.
void cAudioMeter::setPreviousMuteState()
{
    for (int i = 0; i < kClusters; ++i)
        mClusters[i].mbAudible = muClusterCache[i] == 0;
}

// Spreads each cluster's audible flag over its meters, counting channels from the start index in
// column order. With start 0, an audible cluster of six and a muted one of two, entries 0 to 5
// become 0 and entries 6 and 7 become 1. Entries beyond the shown meters are left as they were.
void cAudioMeter::UpdateMuteSettings()
{
    int channel = miStartIndex;
    for (int i = 0; i < miNumClusters; ++i) {
        const ChannelCluster& cluster = mClusters[i];
        for (int k = cluster.miFirstColumn; k <= cluster.miLastColumn && k < kColumns; ++k) {
            if (miColumnMeterNumber[k] == 0)
                continue;
            if (channel >= kChannels)
                return;
            muChannelMutes[channel++] = cluster.mbAudible ? 0 : 1;
        }
    }
}

void cAudioMeter::PublishMuteSettings()
{
    emit sigSetPublishMute(muChannelMutes);
}

CompositeMeter* cAudioMeter::SoloedMeter()
{
    // The solo id is a column index, not a meter number. It is -1 when nothing is soloed, for
    // which ShownMeter gives null.
    return ShownMeter(Solo().giChannelMeterSoloId);
}

// Clears only the marks on the meter. The shared solo state still names its column, so callers
// must reset or replace that after this call, not before.
void cAudioMeter::ReleaseSoloedMeter()
{
    if (CompositeMeter* meter = SoloedMeter()) {
        meter->mBar.mbSolo = false;
        meter->mBar.SetSelectionBlue(false);
    }
}

void cAudioMeter::ClearHighlights()
{
    for (int k = 0; k < kColumns; ++k) {
        if (CompositeMeter* meter = ShownMeter(k))
            meter->mBar.mbHighlight = false;
    }
}

// Ends a channel solo and puts the lower encoder back to gain mode. The channel mutes are not
// touched; callers that need the cluster mutes back follow up with UpdateMuteSettings.
void cAudioMeter::ResetChanMeterSolo()
{
    // Has to run while giChannelMeterSoloId still holds the column, because the meter is found
    // through it.
    ReleaseSoloedMeter();
    ClearHighlights();
    cMeterSoloState& solo = Solo();
    solo.bIsChannelMeterSolo = false;
    solo.giChannelMeterSoloId = -1;
    solo.bIsVolumeDbGain = true;
}

void cAudioMeter::MuteAllButChannel(int meterNumber)
{
    MuteAllChannels();
    // A number out of range opens no channel, so everything stays muted.
    if (meterNumber >= 1 && meterNumber <= kChannels)
        muChannelMutes[meterNumber - 1] = 0;
}

// Highlights a meter and, on a press, toggles its solo. A press on a Dolby pair asks for the zoom
// of that pair instead, a press on the soloed meter ends the solo, and any other press moves the
// solo to this meter.
void cAudioMeter::SetChannelSolo(int meterNumber, bool press)
{
    ClearHighlights();
    const int column = ColumnOfMeter(meterNumber);
    CompositeMeter* meter = ShownMeter(column);
    if (meter != nullptr)
        meter->mBar.mbHighlight = true;
    mHighlightTimer.start(kHighlightMs);
    if (!press || meter == nullptr)
        return;

    cMeterSoloState& solo = Solo();
    if (meter->miDolbyState == DOLBY_STATE_PAIR) {
        MuteAllChannels();
        // Gives the pair's number counted from 1: meters 3 and 4 both lead to 2. The mutes set
        // above are not published on this path.
        emit sigSetDolbyZoomPair((meterNumber + 1) / 2);
        return;
    }
    if (meter->mBar.mbSolo) {
        MuteAllChannels();
        ResetChanMeterSolo();
        meter->mBar.mbSolo = false;
        meter->mBar.SetSelectionBlue(false);
        // A channel solo leaves the clusters' audible flags as they were, so the mutes from before
        // can be worked out again from them.
        UpdateMuteSettings();
        emit sigUpdateChannelSolo(column, false);
        PublishMuteSettings();
        return;
    }
    // The highlight must not time out while the meter is soloed. The previous solo is released
    // next, before the shared column is overwritten and that meter can no longer be found.
    mHighlightTimer.stop();
    ReleaseSoloedMeter();
    solo.bIsChannelMeterSolo = true;
    meter->mBar.SetSelectionBlue(true);
    meter->mBar.mbSolo = true;
    solo.giChannelMeterSoloId = column;
    // Two ids are kept: the column finds the meter on screen, the channel indexes the gain and
    // speaker arrays. Meter 5 is channel 4, whatever column it stands in.
    solo.giChannelIdSoloed = meterNumber - 1;
    MuteAllButChannel(meterNumber);
    emit sigUpdateChannelSolo(column, true);
    // Sends the value the lower encoder would now change: the gain in gain mode, otherwise the
    // speaker type.
    if (solo.bIsVolumeDbGain)
        emit sigPublishVolumeGain(column, meter->miGain, miGains, false);
    else
        emit sigPublishChannelRouteInfo(column, meter->meSpeakerType, muSpeakerTypes, false);
    PublishMuteSettings();
}

// Takes over a solo decided elsewhere. It does not toggle and does not emit sigUpdateChannelSolo;
// only the resulting mutes are published. A meter that is not shown changes nothing.
void cAudioMeter::UpdateChannelSolo(int meterNumber)
{
    const int column = ColumnOfMeter(meterNumber);
    CompositeMeter* meter = ShownMeter(column);
    if (meter == nullptr)
        return;
    ClearHighlights();
    ReleaseSoloedMeter();
    meter->mBar.mbHighlight = true;
    meter->mBar.mbSolo = true;
    meter->mBar.SetSelectionBlue(true);
    cMeterSoloState& solo = Solo();
    solo.bIsChannelMeterSolo = true;
    solo.giChannelMeterSoloId = column;
    solo.giChannelIdSoloed = meterNumber - 1;
    MuteAllButChannel(meterNumber);
    PublishMuteSettings();
}

// Marks a channel solo as on without a meter of this widget, so all channels here are muted. The
// column argument is unused.
void cAudioMeter::UpdateChannelSolo(int /*column*/, bool solo)
{
    cMeterSoloState& state = Solo();
    if (solo) {
        MuteAllChannels();
        ReleaseSoloedMeter();
        state.bIsChannelMeterSolo = true;
        // Column 0 never holds a meter, because mapping refuses columns below 2. The value thus
        // means a solo with no meter here, and ParseLeftBottomRotaryEvent ignores steps while it
        // is set.
        state.giChannelMeterSoloId = 0;
    } else {
        ResetChanMeterSolo();
        UpdateMuteSettings();
    }
    PublishMuteSettings();
}

// Gives the index of the first cluster with this name, or -1. Two clusters with the same name
// cannot be told apart here.
int cAudioMeter::FindClusterByName(const QString& name) const
{
    for (int i = 0; i < miNumClusters; ++i) {
        if (mClusters[i].mName == name)
            return i;
    }
    return -1;
}

int cAudioMeter::FindClusterById(int clusterId) const
{
    for (int i = 0; i < miNumClusters; ++i) {
        if (mClusters[i].miClusterId == clusterId)
            return i;
    }
    return -1;
}

// Solos a cluster by name and replaces any channel or cluster solo. An empty or unknown name is
// reported and leaves the state as it is. The cache is not written, so the mutes from before
// return when the solo ends.
void cAudioMeter::SetClusterSolo(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        FpZuzError("Cluster Name is Empty\n");
        return;
    }
    const int index = FindClusterByName(QString::fromUtf8(name));
    if (index < 0) {
        FpZuzError(" Setting API cluster Solo. Could not find the Cluster Name \n");
        return;
    }
    MuteAllClusters();
    ResetChanMeterSolo();
    ChannelCluster& cluster = mClusters[index];
    cluster.mbSolo = true;
    cluster.mbAudible = true;
    cMeterSoloState& solo = Solo();
    solo.bIsClusterSoloOn = true;
    solo.giSystemSoloClusterId = cluster.miClusterId;
    UpdateMuteSettings();
    PublishMuteSettings();
}

// Applies the mute setting of each named cluster and ends any solo once a name is matched. Unknown
// names are reported and skipped, and the mutes are published once, after the last entry.
void cAudioMeter::SetClustersMute(uint8_t count, const DisplaySlotConfig_t* configs)
{
    cMeterSoloState& solo = Solo();
    for (int i = 0; configs != nullptr && i < count; ++i) {
        const QString name = FieldText(configs[i].ClusterName);
        const int index = FindClusterByName(name);
        if (index < 0) {
            FP_CONSOLE_LIMITED(FpZuzError, " Setting API clusters Mute. Could not find the Cluster Name. %s\n",
                               LogShownText(name.toUtf8().constData()).c_str());
            continue;
        }
        // Runs for the first matched entry only, since MuteAllClusters clears the flag. Restoring
        // from the cache gives the clusters not named in the request their mutes from before the
        // solo.
        if (solo.bIsClusterSoloOn) {
            const int soloed = FindClusterById(solo.giSystemSoloClusterId);
            MuteAllClusters();
            if (soloed >= 0)
                mClusters[soloed].mbSolo = false;
            setPreviousMuteState();
        }
        ResetChanMeterSolo();
        ChannelCluster& cluster = mClusters[index];
        // The cache is set along with the audible flag; otherwise the end of a later solo would
        // bring back the old mute.
        muClusterCache[index] = configs[i].MuteOnRecall ? 1 : 0;
        cluster.mbAudible = !configs[i].MuteOnRecall;
        cluster.mbSolo = false;
        solo.bIsChannelMeterSolo = false;
        solo.bIsClusterSoloOn = false;
    }
    UpdateMuteSettings();
    PublishMuteSettings();
}

// Handles three cases: starting a solo, ending one, and, when no solo is on and none is wanted,
// toggling the mute of the given cluster.
void cAudioMeter::UpdateClusterSolo(int clusterId, bool soloOn)
{
    cMeterSoloState& solo = Solo();
    // The special id stands for the cluster soloed last and is resolved first, before
    // giSystemSoloClusterId is overwritten or reset below.
    if (clusterId == kSoloedClusterId)
        clusterId = solo.giSystemSoloClusterId;
    ResetChanMeterSolo();
    const int index = FindClusterById(clusterId);
    if (soloOn) {
        MuteAllClusters();
        if (index >= 0) {
            mClusters[index].mbSolo = true;
            mClusters[index].mbAudible = true;
            solo.giSystemSoloClusterId = clusterId;
        }
        // The flag is set even for an id not shown here, in which case all clusters of this widget
        // stay muted.
        solo.bIsClusterSoloOn = true;
    } else if (solo.bIsClusterSoloOn) {
        MuteAllClusters();
        if (index >= 0) {
            mClusters[index].mbSolo = false;
            mClusters[index].mbAudible = false;
        }
        solo.giSystemSoloClusterId = -1;
        solo.bIsClusterSoloOn = false;
        // Comes after the muting, so the clusters end with the mutes held in the cache, the
        // formerly soloed one included.
        setPreviousMuteState();
    } else {
        setPreviousMuteState();
        if (index >= 0) {
            ChannelCluster& cluster = mClusters[index];
            // The cache is written before the flip and holds the coming state: an audible cluster
            // gets 1 for muted and then becomes inaudible.
            muClusterCache[index] = cluster.mbAudible ? 1 : 0;
            cluster.mbAudible = !cluster.mbAudible;
        }
    }
    UpdateMuteSettings();
    PublishMuteSettings();
}

// ---------------------------------------------------------------------------
// Encoders and touch

cAudioMeter::FocusRange cAudioMeter::CurrentFocusRange() const
{
    // The end is exclusive. With start 0 and eight shown meters the positions are 0 to 7. When the
    // start index is not below the number of shown meters, that number cannot serve as the end,
    // and the configured limit is used.
    const int last = miStartIndex < miShownMeters ? miShownMeters : miFocusLimit;
    return {miStartIndex, std::min(last, int(kColumns))};
}

// A step of 1 or -1 moves the focus and wraps round at the ends, and 0 is a press. With positions
// 0 to 7, a step up from 7 leads to 0 and a step down from 0 leads to 7. Returns 1 for these three
// steps.
int cAudioMeter::ParseRotaryEvent(int step)
{
    const FocusRange range = CurrentFocusRange();
    if (range.last > range.first) {
        if (step == 1)
            miFocusPosition = miFocusPosition + 1 >= range.last ? range.first : miFocusPosition + 1;
        else if (step == -1)
            miFocusPosition = miFocusPosition - 1 < range.first ? range.last - 1 : miFocusPosition - 1;
        // Brings the focus back to the start if the range has changed since the last step and the
        // position now lies outside it.
        if (miFocusPosition < range.first || miFocusPosition >= range.last)
            miFocusPosition = range.first;
    }
    // Shows the highlight again after a timeout. SetChannelSolo then restarts the timer, unless
    // the press begins a solo.
    mbHighlightHidden = false;
    mHighlightTimer.stop();
    SetChannelSolo(FocusMeterNumber(miFocusPosition), step == 0);
    return step == 1 || step == -1 || step == 0 ? 1 : 0;
}

// Adjusts the soloed channel: a press switches between gain and speaker type, and a turn changes
// the one selected. Without a channel solo a turn changes nothing but still returns 1.
int cAudioMeter::ParseLeftBottomRotaryEvent(int step)
{
    cMeterSoloState& solo = Solo();
    if (!solo.bIsChannelMeterSolo)
        return step == 1 || step == -1 ? 1 : 0;
    if (solo.giChannelMeterSoloId == 0)
        return 0;
    CompositeMeter* meter = SoloedMeter();
    const int channel = solo.giChannelIdSoloed;
    // The shared state may name a column or channel this widget does not show, so both are checked
    // before the arrays are indexed.
    if (meter == nullptr || channel < 0 || channel >= kChannels)
        return 0;
    const int column = solo.giChannelMeterSoloId;

    if (step == 0) {
        solo.bIsVolumeDbGain = !solo.bIsVolumeDbGain;
        emit sigUpdateVolumeGainFlag(solo.bIsVolumeDbGain,
                                     solo.bIsVolumeDbGain ? meter->miGain : int(meter->meSpeakerType));
        return 1;
    }
    if (step != 1 && step != -1)
        return 0;
    if (solo.bIsVolumeDbGain) {
        // The gain moves by one for each step and stops at the limits. At a limit it is still
        // published and counted as handled.
        meter->miGain = std::clamp(meter->miGain + step, kMinGainDb, kMaxGainDb);
        miGains[channel] = int16_t(meter->miGain);
        emit sigPublishVolumeGain(column, meter->miGain, miGains, true);
        return 1;
    }
    const AudioSpeakerType_e type =
        step == 1 ? GetNextSpeakerType(meter->meSpeakerType) : GetPrevSpeakerType(meter->meSpeakerType);
    // The invalid type means there is no speaker type to move to, so the current one stays and
    // nothing is sent.
    if (type == AST_SPEAKER_INVALID)
        return 0;
    // Type, route and the published array describe the same choice and have to change together.
    meter->meSpeakerType = type;
    meter->miRoute = GetFpChannelRoute(type);
    muSpeakerTypes[channel] = uint8_t(type);
    emit sigPublishChannelRouteInfo(column, type, muSpeakerTypes, true);
    return 1;
}

void cAudioMeter::SetVolumeGainFlag(bool gainMode)
{
    Solo().bIsVolumeDbGain = gainMode;
}

// Finds the cluster under a touch, widened by half a column on both sides. At a width of 40,
// clusters in columns 1 to 6 and 8 to 9 reach up to 300 and from 302, so they do not overlap. The
// first cluster without a name ends the search, and index is left unchanged when nothing is hit.
bool cAudioMeter::FindTouchedCluster(const QPoint& position, int& index, TOUCH_AREA& area) const
{
    for (int i = 0; i < miNumClusters; ++i) {
        const ChannelCluster& c = mClusters[i];
        if (c.mName.isEmpty())
            break;
        const bool inX = position.x() > c.miLeftX - c.miHalfColumnWidth &&
                         position.x() < c.miRightX + c.miHalfColumnWidth;
        const bool inY = position.y() > c.miTopY && position.y() < c.miBottomY;
        if (inX && inY) {
            index = i;
            area = TOUCH_AREA_CLUSTER;
            return true;
        }
    }
    area = TOUCH_AREA_NONE;
    return false;
}

// Checks the modes in order: in loudness mode a touched cluster is only chosen for loudness;
// otherwise a running channel solo is ended by a touch at any position; only then do tap and hold
// act on a cluster. Returns 0 when the touch had no effect.
int cAudioMeter::ProcessMeterTouch(const QPoint& position, TOUCHEVENTTYPE type)
{
    int index = -1;
    TOUCH_AREA area = TOUCH_AREA_NONE;
    const bool inside = FindTouchedCluster(position, index, area);
    if (mbLoudnessMode && inside) {
        miLoudnessCluster = index;
        emit sigUpdateLoudnessCluster(mClusters[index].miClusterId);
        return 1;
    }
    cMeterSoloState& solo = Solo();
    if (solo.bIsChannelMeterSolo) {
        // This touch only ends the channel solo and does not also toggle the cluster beneath it.
        // The mutes are worked out again from the clusters before they are published.
        ResetChanMeterSolo();
        UpdateMuteSettings();
        PublishMuteSettings();
        emit sigUpdateClusterSolo(kSoloedClusterId, solo.bIsClusterSoloOn);
        return 1;
    }
    if (!inside)
        return 0;
    if (type == TOUCH_EVENT_TAP)
        return TapCluster(index);
    if (type == TOUCH_EVENT_HOLD)
        return HoldCluster(index);
    return 0;
}

// During a cluster solo, a tap on the soloed cluster ends the solo and a tap on another moves it
// there. With no solo on, a tap toggles the cluster's mute.
int cAudioMeter::TapCluster(int index)
{
    cMeterSoloState& solo = Solo();
    ChannelCluster& cluster = mClusters[index];
    if (solo.bIsClusterSoloOn) {
        // Read before MuteAllClusters, which clears mbSolo on all clusters. It also clears the
        // shared solo flag, so only the branch that moves the solo has to set it again.
        const bool wasSoloed = cluster.mbSolo;
        MuteAllClusters();
        if (wasSoloed) {
            cluster.mbSolo = false;
            cluster.mbAudible = false;
            solo.giSystemSoloClusterId = -1;
            setPreviousMuteState();
        } else {
            cluster.mbSolo = true;
            cluster.mbAudible = true;
            solo.bIsClusterSoloOn = true;
            solo.giSystemSoloClusterId = cluster.miClusterId;
        }
    } else {
        if (cluster.mbAudible) {
            // A mute chosen by hand goes into the cache too, so it lasts through a later solo.
            muClusterCache[index] = 1;
            emit sigUpdateClusterMute(cluster.miClusterId, true);
            cluster.mbAudible = false;
        } else {
            muClusterCache[index] = 0;
            emit sigUpdateClusterMute(cluster.miClusterId, false);
            cluster.mbAudible = true;
        }
        cluster.mbSolo = false;
    }
    emit sigUpdateClusterSolo(cluster.miClusterId, solo.bIsClusterSoloOn);
    UpdateMuteSettings();
    PublishMuteSettings();
    return 1;
}

// Solos the cluster whether or not it was soloed before; unlike a tap, a hold never ends a solo.
// The cache stays as it is for the way back.
int cAudioMeter::HoldCluster(int index)
{
    cMeterSoloState& solo = Solo();
    MuteAllClusters();
    ChannelCluster& cluster = mClusters[index];
    cluster.mbSolo = true;
    cluster.mbAudible = true;
    solo.giSystemSoloClusterId = cluster.miClusterId;
    solo.bIsClusterSoloOn = true;
    UpdateMuteSettings();
    PublishMuteSettings();
    emit sigUpdateClusterSolo(cluster.miClusterId, true);
    return 1;
}

void cAudioMeter::sltHideRotaryHighlighter()
{
    // Only hides the frame: the meter keeps its mbHighlight flag, and a soloed meter is still
    // framed.
    mbHighlightHidden = true;
}

// ---------------------------------------------------------------------------
// Loudness cluster

void cAudioMeter::UpdateLoudnessCluster(int clusterId)
{
    // An id that is not shown gives -1, and the loudness bar is then not drawn.
    miLoudnessCluster = FindClusterById(clusterId);
}

// Works with cluster ids that count from 1, so the id after index 0 is 2. With ids 1 to 3 and
// index 2, id 4 is not found and the choice wraps to index 0, returning 1. With no cluster chosen
// yet, it looks for id 1.
int cAudioMeter::SetNextClusterId()
{
    const int wanted = miLoudnessCluster < 0 ? 1 : miLoudnessCluster + 2;
    const int index = FindClusterById(wanted);
    miLoudnessCluster = index < 0 ? 0 : index;
    return miLoudnessCluster + 1;
}

// The id before the current one equals the current index: from index 2 it looks for id 2, reaches
// index 1 and returns 2. At index 0, or with none chosen, it looks for id 1. An id that is not
// found leads to the last cluster, or to index 0 when there are no clusters.
int cAudioMeter::SetPrevClusterId()
{
    const int wanted = miLoudnessCluster <= 0 ? 1 : miLoudnessCluster;
    const int index = FindClusterById(wanted);
    miLoudnessCluster = index < 0 ? std::max(miNumClusters - 1, 0) : index;
    return miLoudnessCluster + 1;
}
