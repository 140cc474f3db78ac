/*
 * Keeps one loudness configuration, mConfig, and the page's widgets in step. A received record is
 * copied into mConfig and shown as fitted texts and checked buttons. A click on an alarm or mode
 * button writes that button's text into the same mConfig and sends the whole record, first through
 * the publisher and then as a signal. A click changes one text only, so the other fields go out as
 * they were last received, or in their initial state if nothing has arrived yet.
 */
#include "LoudnessSettings.h"

#include "FpConnect.h"

#include "LoudnessFonts.h"
#include "PageIndex.h"

#include "FieldText.h"
#include "JsonHelpers.h"
#include "MqLoudnessDocuments.h"
#include "OptionButtonGroup.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string>

namespace touchdeck {

namespace {

// In the order of the page's buttons.
const char* const kAlarms[] = {mqloudness::kAlarmOver, mqloudness::kAlarmUnder, mqloudness::kAlarmBoth,
                               mqloudness::kAlarmOff};
// The index is the button id: it picks the button's label and later the text written into the
// configuration. The loops and range checks below repeat the array sizes 2 and 4 as plain numbers,
// so a new entry needs those changed too.
const char* const kModes[] = {mqloudness::kModeManual, mqloudness::kModeContinuous};

// The button of the text is checked; a text the page does not know checks
// none, rather than leaving the previous choice looking current.
template <size_t N>
void ShowChoice(cOptionButtonGroup* group, const char* const (&texts)[N], const std::string& text)
{
    for (size_t id = 0; id < N; ++id) {
        if (text == texts[id]) {
            group->SetChecked(int(id));
            return;
        }
    }
    group->ClearChecked();
}

QLabel* StyledLabel(QWidget* parent, const QString& text, int points, const char* style)
{
    auto* label = new QLabel(text, parent);
    // Left to itself, QLabel guesses the format and could render a received name that contains
    // tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(UnitPointFont(label->font(), points));
    label->setStyleSheet(cButtonStyle::Get(QLatin1String(style)));
    return label;
}

QString Seconds(uint32_t s)
{
    // Only 1 takes the singular, so 0 reads "0 Secs".
    return s == 1 ? QStringLiteral("1 Sec") : QStringLiteral("%1 Secs").arg(s);
}

} // namespace

cLoudnessSettings::cLoudnessSettings(QWidget* parent)
    : cPageBase(parent)
{
    // Must come first: the group and button pointers used by the connects are null until the
    // widgets are built.
    BuildWidgets();
    bool ok = static_cast<bool>(
        connect(mpAlarm, &cOptionButtonGroup::buttonClicked, this, &cLoudnessSettings::sltAlarmBtnClicked));
    FpConnect(ok, mpMode, &cOptionButtonGroup::buttonClicked, this, &cLoudnessSettings::sltRecordingBtnClicked);
    FpConnect(ok, mpBack, &QPushButton::clicked, this, &cLoudnessSettings::sltCancelExit);
    if (!ok)
        FpZevError("Could not make sig/slot connect in Loudness Settings Page.\n");
}

void cLoudnessSettings::BuildWidgets()
{
    // Title and Back keep their own places in the header.
    auto* title = new cLabelMenu(this);
    title->setText(QStringLiteral("Loudness Settings"));
    mpBack = new cButtonMain(this);
    mpBack->setText(QStringLiteral("Back"));
    auto* column = new QVBoxLayout(this);
    // The page keeps the stack's 320 x 240 whatever the fonts measure.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(4, 2, 4, 2);
    column->addSpacing(32); // below the title's letters
    auto* grid = new QGridLayout();
    grid->setSpacing(3);
    column->addLayout(grid);
    column->addStretch();

    mpMode = new cOptionButtonGroup(this, 2, 0);
    mpMode->SetTitle("Monitoring Mode");
    mpAlarm = new cOptionButtonGroup(this, 4, 1);
    mpAlarm->SetTitle("Alarm");
    for (int id = 0; id < 2; ++id) {
        mpMode->SetButtonText(kModes[id], id);
        mpMode->SetButtonSize(QSize(90, 25), id);
    }
    for (int id = 0; id < 4; ++id) {
        mpAlarm->SetButtonText(kAlarms[id], id);
        mpAlarm->SetButtonSize(QSize(80, 30), id);
    }
    // The groups' own frames are kept tight so the page fits its 320 x 240.
    for (cOptionButtonGroup* group : {mpMode, mpAlarm}) {
        group->layout()->setContentsMargins(1, 1, 1, 1);
        group->layout()->setSpacing(2);
    }
    // The mode group takes rows 1 to 3 of columns 0 and 1, the alarm group rows 2 to 8 of columns
    // 2 and 3. The heading in row 4 and the values in rows 5 to 8 thus sit under the mode and
    // beside the alarm.
    grid->addWidget(mpMode, 1, 0, 3, 2, Qt::AlignBottom);
    grid->addWidget(mpAlarm, 2, 2, 7, 2, Qt::AlignBottom);
    grid->addWidget(StyledLabel(this, QStringLiteral("Web GUI Loudness Settings:"), 13, "Gray"), 4, 0, 1, 2);
    // Same order as Value_e, because the row number is also the index into mValues.
    const char* const captions[] = {"Standard", "Reference", "LRA Window", "Window"};
    for (int row = 0; row < 4; ++row) {
        QLabel* caption = StyledLabel(this, QLatin1String(captions[row]), 11, "Maroon");
        caption->setAlignment(Qt::AlignCenter);
        QLabel* value = StyledLabel(this, QString(), 11, "Gray");
        value->setAlignment(Qt::AlignCenter);
        // A value takes what its column leaves, whatever its text: a
        // standard's name of up to 31 characters is fitted to the column
        // instead of widening the grid past the screen.
        value->setSizePolicy(QSizePolicy::Ignored, value->sizePolicy().verticalPolicy());
        if (row == kStandard)
            HoldDesignedLineHeight(value, 2); // a long name takes a second line before it is cut
        mValues[static_cast<size_t>(row)] = value;
        grid->addWidget(caption, 5 + row, 0);
        grid->addWidget(value, 5 + row, 1);
        // Stands in each value until the first configuration is accepted.
        KeepFitted(value, QStringLiteral("Unknown"));
    }
    // The values ask for no width of their own, so the spare width is steered to their column
    // here.
    grid->setColumnStretch(1, 1);
}

// Whole minutes are cut, not rounded: 150 gives "2 Mins". From 3600 on only the three exact hours
// have a text, so 5400 comes back empty.
QString cLoudnessSettings::LraWindowText(uint32_t s)
{
    if (s <= 59)
        return Seconds(s);
    if (s == 60)
        return QStringLiteral("1 Min");
    if (s <= 3599)
        return QStringLiteral("%1 Mins").arg(s / 60);
    switch (s) {
    case 3600: return QStringLiteral("1 Hour");
    case 7200: return QStringLiteral("2 Hours");
    case 10800: return QStringLiteral("3 Hours");
    default: return QString();
    }
}

// Unlike the LRA text, minutes run on past the hour: 3600 gives "60 Mins" and 7199 gives "119
// Mins". Only 7200 is named in hours, and anything above it is empty.
QString cLoudnessSettings::WindowTimeText(uint16_t t)
{
    if (t <= 59)
        return Seconds(t);
    if (t == 60)
        return QStringLiteral("1 Min");
    if (t <= 7199)
        return QStringLiteral("%1 Mins").arg(t / 60);
    return t == 7200 ? QStringLiteral("2 Hrs") : QString();
}

void cLoudnessSettings::sltSetLoudnessConfig(LoudnessConfig_t* pConfig)
{
    // A refused record leaves both mConfig and the display as they were.
    if (pConfig == nullptr || pConfig->OriginFromFp != 0)
        return;
    mConfig = *pConfig;
    // The texts are kept terminated whatever the sender filled them with.
    for (char* text : {mConfig.LoudnessStandard, mConfig.Alarm, mConfig.Mode, mConfig.LoudnessWindow})
        text[kLoudnessTextSize - 1] = '\0';
    // Showing does not go through SendConfig, so a received configuration is not published back.
    ShowConfig();
}

void cLoudnessSettings::ShowConfig()
{
    const std::string standard = FieldText(mConfig.LoudnessStandard);
    KeepFitted(mValues[kStandard], QString::fromStdString(standard));
    // Stays empty for a standard not named below, so no level is shown without a known unit.
    QString reference;
    if (standard == mqloudness::kStandardBs1770)
        reference = QStringLiteral("%1 LKFS").arg(mConfig.ReferenceLevel);
    else if (standard == mqloudness::kStandardR128Plus9 || standard == mqloudness::kStandardR128Plus18)
        reference = QStringLiteral("%1 LUFS").arg(mConfig.ReferenceLevel);
    KeepFitted(mValues[kReference], reference);
    // Should the field hold a negative number, the cast turns it into a huge one, which gets the
    // empty text.
    KeepFitted(mValues[kLraWindow], LraWindowText(static_cast<uint32_t>(mConfig.LraWindow)));
    const std::string window = FieldText(mConfig.LoudnessWindow);
    // The window time counts only for the custom window: 120 seconds then reads "Custom/2 Mins".
    // Other windows show their own name.
    KeepFitted(mValues[kWindow], window != mqloudness::kWindowCustom
                                     ? QString::fromStdString(window)
                                     : QStringLiteral("Custom/") + WindowTimeText(mConfig.LoudnessWindowTime));
    ShowChoice(mpMode, kModes, FieldText(mConfig.Mode));
    ShowChoice(mpAlarm, kAlarms, FieldText(mConfig.Alarm));
}


void cLoudnessSettings::SendConfig()
{
    // Both calls hand out the address of the page's own mConfig, so a receiver that needs these
    // values later must copy them.
    mPublisher.PublishLoudnessConfig(&mConfig);
    emit sigFpLoudConfig(&mConfig);
}

void cLoudnessSettings::sltAlarmBtnClicked(int id)
{
    // The id indexes kAlarms, so an id outside its four entries is dropped before anything is
    // changed or sent.
    if (id < 0 || id >= 4)
        return;
    jsonhelpers::CopyText(mConfig.Alarm, kAlarms[id]);
    SendConfig();
}

void cLoudnessSettings::sltRecordingBtnClicked(int id)
{
    if (id < 0 || id >= 2)
        return;
    // Stored before sending, because SendConfig takes mConfig as it stands.
    jsonhelpers::CopyText(mConfig.Mode, kModes[id]);
    SendConfig();
}

void cLoudnessSettings::sltCancelExit()
{
    // Nothing to save or undo here: each change was already sent at its click.
    emit sigExitToPage(PAGE_LOUDNESS_MENU);
}

} // namespace touchdeck
