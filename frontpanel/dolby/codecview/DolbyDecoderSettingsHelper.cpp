/*
 * Supplies the slot layouts for the speaker configurations and steers one loudness widget through
 * a table of loudness rows. Layouts are built once from compact specs, in which short labels are
 * turned into route texts; SpeakerLabelOfRoute goes the other way for display. For loudness,
 * miCurrentRow is the shared state: the rotary event moves it, ShowRow puts the row's title, unit
 * and colour on the widget, and SetLoudnessData then fills in the one value that row stands for.
 * Until a widget has been set, nothing is drawn.
 */
#include "DolbyDecoderSettingsHelper.h"

#include "DolbyText.h"

#include "FpText.h"
#include "FpConsole.h"
#include "style/SystemColor.h"
#include "widgets/LoudnessDisplayWidget.h"

#include <QDebug>

#include <array>
#include <cstring>

namespace {

constexpr int kLayouts = 8;

// The table is searched in both directions, by label in RouteOfLabel and by route in
// SpeakerLabelOfRoute, so each text must occur only once in its column.
struct RouteLabel
{
    const char* route;
    const char* label;
};

const RouteLabel kRouteLabels[] = {
    {"Left", "L"},           {"Right", "R"},           {"Center", "C"},          {"LowFrequencyEffects", "LFE"},
    {"LeftSurround", "Ls"},  {"RightSurround", "Rs"},  {"LeftRearSurround", "Lrs"}, {"RightRearSurround", "Rrs"},
    {"LeftTopFront", "Ltf"}, {"RightTopFront", "Rtf"}, {"LeftTopMiddle", "Ltm"}, {"RightTopMiddle", "Rtm"},
    {"LeftTopRear", "Ltr"},  {"RightTopRear", "Rtr"},  {"LeftHeadPhone", "Lh"},  {"RightHeadPhone", "Rh"},
};

// The route text of a label; "-" is "None".
const char* RouteOfLabel(const char* label)
{
    for (const RouteLabel& entry : kRouteLabels) {
        if (std::strcmp(entry.label, label) == 0)
            return entry.route;
    }
    // A label without a table row ends here too, so a new label in kLayoutSpecs needs its row in
    // kRouteLabels first.
    return "None";
}

// Slots count from 1, so {7, 2, ...} covers slots 7 and 8.
struct ClusterSpan
{
    int firstSlot;
    int count;
    const char* name;
};

// labels[n - 1] belongs to slot n. A spec with ten labels leaves the later ones null, and
// RouteOfLabel hands its argument to strcmp, so no span may reach past the labels given.
struct LayoutSpec
{
    int usedSlots;
    std::array<const char*, kSpeakerLayoutSlots> labels;
    std::array<ClusterSpan, 6> clusters; // ended by a zero count
};

// Each used slot n: MuteOnRecall 1, DisplayNumber and ChannelNumber n, no
// phase, 0 dB; cluster ids count from 1 in the order listed.
const LayoutSpec kLayoutSpecs[kLayouts] = {
    {10,
     {"L", "R", "L", "R", "L", "R", "L", "R", "Lh", "Rh"},
     {{{1, 2, "P1 Stereo"}, {3, 2, "P2 Stereo"}, {5, 2, "P3 Stereo"}, {7, 2, "P4 Stereo"}, {9, 2, "Downmix"}}}},
    {10,
     {"L", "R", "C", "LFE", "Ls", "Rs", "-", "-", "Lh", "Rh"},
     {{{1, 6, "Dolby 5.1"}, {7, 2, "No Audio"}, {9, 2, "Downmix"}}}},
    {10,
     {"L", "R", "C", "LFE", "Ls", "Rs", "Lrs", "Rrs", "Lh", "Rh"},
     {{{1, 8, "Dolby 7.1"}, {9, 2, "Downmix"}}}},
    {10,
     {"L", "R", "C", "LFE", "Ls", "Rs", "-", "-", "Lh", "Rh"},
     {{{1, 6, "Dolby 5.1"}, {7, 2, "No Audio"}, {9, 2, "Downmix"}}}},
    {16,
     {"L", "R", "C", "LFE", "Ls", "Rs", "-", "-", "Ltf", "Rtf", "-", "-", "Ltr", "Rtr", "Lh", "Rh"},
     {{{1, 6, "Dolby 5.1"},
       {7, 2, "No Audio"},
       {9, 2, "Front  Pair"},
       {11, 2, "No Audio"},
       {13, 2, "Rear Pair"},
       {15, 2, "Downmix"}}}},
    {16,
     {"L", "R", "C", "LFE", "Ls", "Rs", "Lrs", "Rrs", "-", "-", "Ltm", "Rtm", "-", "-", "Lh", "Rh"},
     {{{1, 8, "Dolby 7.1"}, {9, 2, "No Audio"}, {11, 2, "Middle Pair"}, {13, 2, "No Audio"}, {15, 2, "Downmix"}}}},
    {16,
     {"L", "R", "C", "LFE", "Ls", "Rs", "Lrs", "Rrs", "Ltf", "Rtf", "-", "-", "Ltr", "Rtr", "Lh", "Rh"},
     {{{1, 8, "Dolby 7.1"}, {9, 2, "Front Pair"}, {11, 2, "No Audio"}, {13, 2, "Rear Pair"}, {15, 2, "Downmix"}}}},
    {16,
     {"L", "R", "C", "LFE", "Ls", "Rs", "Lrs", "Rrs", "Ltf", "Rtf", "Ltm", "Rtm", "Ltr", "Rtr", "Lh", "Rh"},
     {{{1, 8, "Pair 1"}, {9, 2, "Front Pair"}, {11, 2, "Middle Pair"}, {13, 2, "Rear Pair"}, {15, 2, "Downmix"}}}},
};

using Layout = std::array<DisplaySlotConfig_t, kSpeakerLayoutSlots>;

Layout BuildLayout(const LayoutSpec& spec)
{
    // Starting from zeroed slots matters because slots outside the spans are not written and so
    // keep number 0 and empty texts.
    Layout slotSet{};
    int clusterId = 0;
    for (const ClusterSpan& span : spec.clusters) {
        // Spans left out of a spec are zero, so this ends a short list. The spec with six clusters
        // has no such end mark and stops at the end of the array.
        if (span.count == 0)
            break;
        // With spans {1, 6}, {7, 2} and {9, 2}, slots 1 to 6 get id 1, slots 7 and 8 get id 2, and
        // slots 9 and 10 get id 3.
        ++clusterId;
        for (int n = span.firstSlot; n < span.firstSlot + span.count; ++n) {
            DisplaySlotConfig_t& slot = slotSet[n - 1];
            slot.MuteOnRecall = true;
            slot.DisplayNumber = uint8_t(n);
            slot.ChannelNumber = uint8_t(n);
            CopyUtf8Prefix(slot.ClusterName, span.name);
            slot.ClusterId = uint8_t(clusterId);
            CopyUtf8Prefix(slot.ChanRoute, RouteOfLabel(spec.labels[n - 1]));
        }
    }
    return slotSet;
}

const std::array<Layout, kLayouts>& Layouts()
{
    // Built on the first call and kept until the program ends, so pointers into the layouts stay
    // valid and are shared by all callers.
    static const std::array<Layout, kLayouts> layouts = [] {
        std::array<Layout, kLayouts> built{};
        for (int i = 0; i < kLayouts; ++i)
            built[i] = BuildLayout(kLayoutSpecs[i]);
        return built;
    }();
    return layouts;
}

// The number at the end of a row is its type, which picks the case in SetLoudnessData; a row moved
// or added must keep the number of the value it shows. The "-" stands on the widget until a value
// arrives.
const LoudnessData kRowTable[kLoudnessRows] = {
    {"Momentary", "Yellow", "-", "LKFS", 0},
    {"Dialnorm", "Blue", "-", "dBFS", 1},
    {"Integ.", "Green", "-", "LKFS", 2},
    {"S.T. (10s)", "Orange", "-", "LKFS", 3},
    {"S.T. (3s)", "Violet", "-", "LKFS", 4},
    {"True Peak", "Red", "-", "dBTP", 5},
    {"Loudness Range", "Pink", "-", "LU", 6},
};

// The position is the number GetSpeakerTypeStr takes, 0 to 15. The first 14 names match
// kRouteLabels in order; the two front wide names have no short label there.
const char* const kSpeakerTypeNames[] = {
    "Left",          "Right",          "Center",       "LowFrequencyEffects", "LeftSurround",  "RightSurround",
    "LeftRearSurround", "RightRearSurround", "LeftTopFront", "RightTopFront", "LeftTopMiddle", "RightTopMiddle",
    "LeftTopRear",   "RightTopRear",   "LeftFrontWide", "RightFrontWide",
};

} // namespace

// The position of the text becomes the enum value, which also indexes the layouts, so kTexts and
// kLayoutSpecs must keep the same order: "5.1" gives 1. Only an exact match counts.
eSpeakerConfigData SpeakerConfigIndex(const char* text)
{
    static const char* const kTexts[] = {"2.0", "5.1", "7.1", "5.1.2", "5.1.4", "7.1.2", "7.1.4"};
    if (text == nullptr)
        return SPEAKER_CONFIG_OTHER;
    for (int i = 0; i < SPEAKER_CONFIG_OTHER; ++i) {
        if (std::strcmp(text, kTexts[i]) == 0)
            return static_cast<eSpeakerConfigData>(i);
    }
    return SPEAKER_CONFIG_OTHER;
}

const char* SpeakerLabelOfRoute(const char* route, size_t size)
{
    if (route == nullptr)
        return "";
    // The size bounds the read, so a route that fills its field without a NUL is still handled.
    // "None" has no table row and gives an empty label.
    const std::string text(route, strnlen(route, size));
    for (const RouteLabel& entry : kRouteLabels) {
        if (text == entry.route)
            return entry.label;
    }
    return "";
}

cDolbyDecoderSettingsHelper::cDolbyDecoderSettingsHelper(QObject* parent)
    : QObject(parent)
    , mpRows(kRowTable)
{
    for (int i = 0; i < int(std::size(kSpeakerTypeNames)); ++i)
        mSpeakerTypes.insert(i, QString::fromLatin1(kSpeakerTypeNames[i]));
}

const DisplaySlotConfig_t* cDolbyDecoderSettingsHelper::GetDolbyChannelConfig(int index)
{
    // Negative and too large indexes share the last layout, so the result is never null.
    const int layout = index >= 0 && index < SPEAKER_CONFIG_OTHER ? index : SPEAKER_CONFIG_OTHER;
    return Layouts()[layout].data();
}

void cDolbyDecoderSettingsHelper::GetSpeakerString(const DisplaySlotConfig_t* slotSet, int count,
                                                   char (*labels)[kSpeakerLabelSize])
{
    if (slotSet == nullptr || labels == nullptr)
        return;
    // The caller's array needs room for count labels, up to kSpeakerLayoutSlots; entries after
    // that are left untouched.
    for (int i = 0; i < count && i < kSpeakerLayoutSlots; ++i)
        CopyUtf8Prefix(labels[i], kSpeakerLabelSize, SpeakerLabelOfRoute(slotSet[i].ChanRoute, sizeof slotSet[i].ChanRoute));
}

QString cDolbyDecoderSettingsHelper::GetSpeakerTypeStr(int index) const
{
    if (!mSpeakerTypes.contains(index)) {
        FpZevError("Index for Speaker Config does not Exsist %d \n", index);
        return QString();
    }
    return mSpeakerTypes.value(index);
}

QString cDolbyDecoderSettingsHelper::PrintDolbyConfig(const DisplaySlotConfig_t* slot)
{
    if (slot == nullptr)
        return QString();
    // Slot 7 of the second layout, for example, prints as {true,7,No Audio,2,None,7}.
    const QString text =
        QStringLiteral("{%1,%2,%3,%4,%5,%6}")
            .arg(slot->MuteOnRecall ? "true" : "false")
            .arg(slot->DisplayNumber)
            .arg(QString::fromUtf8(slot->ClusterName, int(strnlen(slot->ClusterName, sizeof slot->ClusterName))))
            .arg(slot->ClusterId)
            .arg(QString::fromUtf8(slot->ChanRoute, int(strnlen(slot->ChanRoute, sizeof slot->ChanRoute))))
            .arg(slot->ChannelNumber);
    qDebug().noquote() << text;
    return text;
}

const LoudnessData& cDolbyDecoderSettingsHelper::GetNextLoudnessData()
{
    // The index moves before the row is read, and wraps from the last row to row 0;
    // GetPrevLoudnessData wraps the other way.
    miCurrentRow = miCurrentRow >= kLoudnessRows - 1 ? 0 : miCurrentRow + 1;
    return mpRows[miCurrentRow];
}

const LoudnessData& cDolbyDecoderSettingsHelper::GetPrevLoudnessData()
{
    miCurrentRow = miCurrentRow <= 0 ? kLoudnessRows - 1 : miCurrentRow - 1;
    return mpRows[miCurrentRow];
}

void cDolbyDecoderSettingsHelper::ShowRow(const LoudnessData& row)
{
    if (mpWidget == nullptr)
        return;
    const QString title = QString::fromUtf8(row.title);
    mpWidget->SetValues(title, QString::fromUtf8(row.value), QString::fromUtf8(row.unit));
    // Titles of up to ten characters get size 14: "S.T. (10s)" has exactly ten, while "Loudness
    // Range" has 14 and passes 0.
    mpWidget->SetTitleFont(title, title.size() <= 10 ? 14 : 0);
    mpWidget->SetLineColor(cSysColor::GetColor(QString::fromUtf8(row.colourName)));
}

void cDolbyDecoderSettingsHelper::SetDolbyWidget(cLoudnessDisplayWidget* widget)
{
    // A null widget keeps the one already set, and the current row is drawn on it again.
    if (widget != nullptr)
        mpWidget = widget;
    ShowRow(mpRows[miCurrentRow]);
}

bool cDolbyDecoderSettingsHelper::ParseLeftBottomRotaryEvent(int direction)
{
    if (mpRows == nullptr)
        return false;
    // The row moves even when no widget is set, so one set later starts on the chosen row.
    // Directions other than -1 and 1 change nothing and return false.
    if (direction == -1)
        ShowRow(GetPrevLoudnessData());
    else if (direction == 1)
        ShowRow(GetNextLoudnessData());
    else
        return false;
    return true;
}

void cDolbyDecoderSettingsHelper::ResetLoudnessWidget()
{
    miCurrentRow = 0;
    if (mpWidget != nullptr && mpRows != nullptr)
        ShowRow(mpRows[0]);
}

void cDolbyDecoderSettingsHelper::SetLoudnessData(const dlb_pwk_m_loud_meter_callback_data* data)
{
    if (mpWidget == nullptr || data == nullptr)
        return;
    // Only the current row's value is shown. After a row change the widget holds "-" until the
    // next call with data.
    switch (mpRows[miCurrentRow].type) {
    case 0:
        mpWidget->SetLoudnessValue(TwoDecimals(data->momentary));
        break;
    case 1:
        mpWidget->SetLoudnessValue(QString::number(data->dialnorm));
        break;
    case 2: {
        // The gating mode picks both value and title on each call: 1 is speech gated, 2 level
        // gated. Another number shows the ungated value, and its title is "Invalid" unless it is
        // 0.
        const float value = data->integrated_gating == 1   ? data->integrated_speech_gated
                            : data->integrated_gating == 2 ? data->integrated_level_gated
                                                           : data->integrated_ungated;
        mpWidget->SetTitle(GetIntegratedGatingText(data->integrated_gating));
        mpWidget->SetLoudnessValue(TwoDecimals(value));
        break;
    }
    case 3: {
        const float value = data->short_term_gating == 1 ? data->short_term_10s_gated : data->short_term_10s_ungated;
        mpWidget->SetTitle(GetShortTerm10SText(data->short_term_gating));
        mpWidget->SetLoudnessValue(TwoDecimals(value));
        break;
    }
    case 4:
        mpWidget->SetLoudnessValue(TwoDecimals(data->short_term_3s_ungated));
        break;
    case 5:
        mpWidget->SetLoudnessValue(TwoDecimals(data->true_peak));
        break;
    case 6:
        mpWidget->SetLoudnessValue(TwoDecimals(data->loudness_range));
        break;
    default:
        break;
    }
}

QString cDolbyDecoderSettingsHelper::GetIntegratedGatingText(int gating)
{
    switch (gating) {
    case 0:
        return QStringLiteral("Integ. Ungated Loudness");
    case 1:
        return QStringLiteral("Integ. Speech Gated Loudness");
    case 2:
        return QStringLiteral("Integ. Level Gated Loudness");
    default:
        return QStringLiteral("Invalid");
    }
}

QString cDolbyDecoderSettingsHelper::GetShortTerm10SText(int gating)
{
    // Only 0 and 1 have a text here, whereas the integrated measure also knows 2.
    switch (gating) {
    case 0:
        return QStringLiteral("S.T. 10s Ungated Loudness");
    case 1:
        return QStringLiteral("S.T. 10s Speech Gated Loudness");
    default:
        return QStringLiteral("Invalid");
    }
}
