/*
 * Lets the operator pick one of a fixed set of digital and analog level pairs. Everything is keyed
 * by the row in kTable: the row number is also the picker index and the value of miIndex. mChosen
 * follows the picker, and mCommitted is the pair last received or saved. Save copies mChosen to
 * mCommitted and publishes it; Cancel copies the other way.
 */
#include "PageOutputConfig.h"

#include "FpConnect.h"

#include "SettingsPageParts.h"
#include "PageIndex.h"

#include "JsonPublishSpeakerOptions.h"
#include "FpConsole.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace touchdeck {

// The offered rows must come first, since the picker takes rows 0 to kOffered - 1. Each row lists
// digital before analog, the reverse of RowOf's arguments.
const AnalogPair_s cPageOutputConfig::kTable[kPairs] = {
    {-16, 4, "-16 dBFS = +4 dBu"}, {-18, 4, "-18 dBFS = +4 dBu"}, {-18, 0, "-18 dBFS =  0 dBu"},
    {-20, 4, "-20 dBFS = +4 dBu"}, {-20, 8, "-20 dBFS = +8 dBu"}, {-20, 0, "-20 dBFS =  0 dBu"},
    {-22, 4, "-22 dBFS = +4 dBu"}, {0, 15, "  0 dBFS =+15 dBu"},  {-8, 0, nullptr},
};

namespace {

// The row must be 0 to kPairs - 1; callers check it, not this function. Row 3 gives Digital -20
// and Analog 4.
AnalogReference_s PairOfRow(int row)
{
    AnalogReference_s pair{};
    pair.Analog = cPageOutputConfig::kTable[row].analog;
    pair.Digital = cPageOutputConfig::kTable[row].digital;
    return pair;
}

QMap<int, QString> PickerTexts()
{
    QMap<int, QString> texts;
    // Stops before row 8, whose text is null.
    for (int row = 0; row < cPageOutputConfig::kOffered; ++row)
        texts.insert(row, QString::fromLatin1(cPageOutputConfig::kTable[row].text));
    return texts;
}

} // namespace

cPageOutputConfig::cPageOutputConfig(QWidget* parent)
    : cPageBase(parent)
    , mCommitted(PairOfRow(0))
    , mChosen(PairOfRow(0))
    , mpPublisher(std::make_unique<cJsonPublishSpeakerOptions>())
{
    const SettingsColumn_s parts = BuildSettingsColumn(this, QStringLiteral("Analog Config"));
    mpSave = HeaderButton(this, QStringLiteral("Save"));
    mpCancel = HeaderButton(this, QStringLiteral("Cancel"));
    for (cButtonMain* button : {mpSave, mpCancel}) {
        button->setFixedHeight(30);
        parts.header->addWidget(button);
    }
    parts.grid->addWidget(SkyCaption(this, QStringLiteral("Analog \nReference"), 38, 15), 0, 0);
    mpPicker = MakePicker(this, QSize(228, 40), PickerTexts(), "PinkRedSquare", "GreenWhiteYellowSq", 9);
    parts.grid->addWidget(mpPicker, 0, 1);
    parts.column->addStretch();
    bool ok = true;
    FpConnect(ok, mpPicker, &TextSlider::sigButtonClicked, this, &cPageOutputConfig::sltSetAnalogRefConfig);
    FpConnect(ok, mpCancel, &cButtonMain::clicked, this, &cPageOutputConfig::sltCancelExit);
    FpConnect(ok, mpSave, &cButtonMain::clicked, this, &cPageOutputConfig::sltSave);
    if (!ok)
        FpZevError("Sig/slot connections in Page Output Config Settings.");
}

// Defined here because the header only forward-declares the publisher, and unique_ptr needs the
// complete type to delete it.
cPageOutputConfig::~cPageOutputConfig() = default;

// Both values must match, as levels repeat between rows: RowOf(4, -18) is 1, RowOf(0, -18) is 2
// and RowOf(0, -8) is 8.
int cPageOutputConfig::RowOf(int32_t analog, int32_t digital)
{
    for (int row = 0; row < kPairs; ++row)
        if (kTable[row].analog == analog && kTable[row].digital == digital)
            return row;
    return kNoPair;
}

void cPageOutputConfig::sltSetAnalogReference(AnalogReference_s* pReference)
{
    if (pReference == nullptr) {
        FpZevError("PageOutputConfiguration : sltSetAnalogReference() - Cannot set NULL Values.");
        return;
    }
    const int row = RowOf(pReference->Analog, pReference->Digital);
    if (row == kNoPair) {
        // Only the index records the unknown pair; mChosen and mCommitted keep the last known one.
        miIndex = kNoPair;
        // The reference comes from the application server.
        FP_CONSOLE_LIMITED(FpZevError,
                           "PageOutoutConfig : Could not get the Config Key values for Analog(%d) and Digital(%d) Values.\n",
                           pReference->Analog, pReference->Digital);
        return;
    }
    miIndex = row;
    (void)mpPicker->SetIndexValue(row); // the unoffered row keeps the picker as it is
    // A received pair becomes both the choice and the value Cancel returns to, so it replaces an
    // unsaved choice.
    mChosen = PairOfRow(row);
    mCommitted = mChosen;
}

// The choice is looked up by index and the picker's text is ignored. mCommitted stays as it is, so
// Cancel can still undo the choice.
void cPageOutputConfig::sltSetAnalogRefConfig(int index, QString)
{
    miIndex = index;
    if (index < 0 || index >= kPairs) {
        FpZevError("Error in getting the Analog Referece Values.");
        return;
    }
    mChosen = PairOfRow(index);
    (void)mpPicker->SetIndexValue(index);
}

void cPageOutputConfig::sltSave()
{
    // Committed before publishing, so a later Cancel returns to this pair without waiting for an
    // answer.
    mCommitted = mChosen;
    mpPublisher->PublishAnalogReference(&mCommitted);
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

void cPageOutputConfig::sltCancelExit()
{
    // mCommitted is only ever filled from table rows, so the lookup finds its row. This also
    // brings miIndex back from kNoPair after an unknown pair was received.
    const int row = RowOf(mCommitted.Analog, mCommitted.Digital);
    if (row == kNoPair) {
        miIndex = kNoPair;
        FpZevError("PageOutoutConfig : Could not get the Config Key values for Analog and Digital Values.");
    } else {
        miIndex = row;
        mChosen = mCommitted;
        (void)mpPicker->SetIndexValue(row);
    }
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

} // namespace touchdeck
