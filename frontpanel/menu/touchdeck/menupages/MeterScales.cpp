/*
 * Keeps two sets of values, the saved scale with its boundaries and the previewed ones, and moves
 * between them. A picked scale goes through sltTextSliderChange, which configures the preview and
 * then reads boundaries and range back from it. Knob steps change the previewed red or yellow
 * level, and Save copies the previewed set over the saved one and publishes it. A selection
 * arriving through sltSetMeterScale is stored as the saved one without being published. Showing
 * the page starts again from the saved values.
 */
#include "MeterScales.h"

#include "FpConnect.h"

#include "AreaScalesMeter.h"
#include "FieldText.h"
#include "JsonPublishAppSettings.h"
#include "JsonPublishFpAppSettings.h"
#include "PageIndex.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "style/FpCommon.h"
#include "widgets/ButtonMain.h"
#include "widgets/TextFit.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextSlider.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace touchdeck {

namespace {

constexpr int kScales = AreaScalesMeter::kScaleCount;
// The tables here are indexed by scale number, so their entries must stay in the order of the
// SCALE_ values.
constexpr const char* kScaleNames[kScales] = {"EBU", "AES", "DIN", "BBC", "VU", "EXTVU", "NORDIC"};
// Ballistics codes of each scale: Float, Bar (0 VU, 1 IEC Type I, 3 OFF).
constexpr int kBallistics[kScales][2] = {{3, 1}, {1, 0}, {3, 1}, {3, 1}, {3, 0}, {3, 0}, {3, 1}};
// The level (whole dB, absolute) the preview shows on each scale: at or
// above its top, so the whole bar shows.
constexpr int16_t kDemoLevels[kScales] = {-5, 0, 6, 7, -16, -4, -5};

bool ValidScale(int index)
{
    return index >= 0 && index < kScales;
}

QString BallisticsText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("VU");
    case 1:
        return QStringLiteral("IEC Type I");
    case 2:
        return QStringLiteral("IEC Type II");
    case 3:
        return QStringLiteral("OFF");
    default:
        return QStringLiteral("Undefined");
    }
}

QLabel* Caption(QWidget* parent, const QString& text, const char* style)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    return label;
}

QMap<int, QString> NameMap(const char* const* names, int count)
{
    QMap<int, QString> map;
    for (int i = 0; i < count; ++i)
        map.insert(i, QString::fromLatin1(names[i]));
    return map;
}

TextSlider* Picker(QWidget* parent, const QMap<int, QString>& items)
{
    auto* picker = new TextSlider(QPoint(0, 0), QSize(130, 30), QColor(Qt::black), false, parent);
    picker->SetData(items);
    picker->SetStyleSheetArrows(cButtonStyle::Get(QStringLiteral("PinkRedSquare")));
    picker->SetStyleSheetLabel(cButtonStyle::Get(QStringLiteral("GreenWhiteYellowSq")));
    return picker;
}

} // namespace

// AES, index 1, has the codes {1, 0}: Float reads "IEC Type I" and Bar "VU". An invalid scale is
// turned into code -1, which ends in the default text.
QString cMeterScales::FloatBallistics(int scale)
{
    return ValidScale(scale) ? BallisticsText(kBallistics[scale][0]) : BallisticsText(-1);
}

QString cMeterScales::BarBallistics(int scale)
{
    return ValidScale(scale) ? BallisticsText(kBallistics[scale][1]) : BallisticsText(-1);
}

cMeterScales::cMeterScales(QWidget* parent)
    : cPageBase(parent)
{
    BuildWidgets();
    mpScalePub = std::make_unique<cJsonPublishAppSettings>(nullptr);
    bool ok = true;
    FpConnect(ok, mpBack, &cButtonMain::clicked, this, &cMeterScales::sltCancelExit);
    FpConnect(ok, mpSave, &cButtonMain::clicked, this, &cMeterScales::sltSaveAndSetScale);
    FpConnect(ok, mpScalePicker, &TextSlider::sigButtonClicked, this, &cMeterScales::sltTextSliderChange);
    FpConnect(ok, mpBoundaryPicker, &TextSlider::sigButtonClicked, this, &cMeterScales::sltColorBoundaryChange);
    if (!ok)
        FpZevError("Could not make sig/slot connect in Meter Scales Options Page.");
    mpPreview->ConfigureScale(SCALE_AES);
    int16_t start = 0;
    mpPreview->UpdateMeter(&start);
    miSavedScale = SCALE_AES;
    msSavedName = QString::fromLatin1(kScaleNames[SCALE_AES]);
    (void)mpScalePicker->SetIndexValue(SCALE_AES);
    // Replaces the placeholder texts from BuildWidgets and loads the range limits that knob steps
    // are checked against.
    sltTextSliderChange(SCALE_AES, msSavedName);
}

// Defined here because the header only forward-declares cJsonPublishAppSettings, and the
// unique_ptr needs the complete type to delete it.
cMeterScales::~cMeterScales() = default;

void cMeterScales::BuildWidgets()
{
    mpTitle = new cLabelMenu(this);
    mpTitle->setText(QStringLiteral("Meter Scales"));
    mpTitle->setGeometry(5, 5, 150, 40);
    mpBack = new cButtonMain(this);
    mpBack->setText(QStringLiteral("Back"));
    mpBack->setGeometry(160, 5, 75, 40);
    mpSave = new cButtonMain(this);
    mpSave->setText(QStringLiteral("Save"));
    mpSave->setGeometry(240, 5, 75, 40);

    auto* grid = new QWidget(this);
    grid->setGeometry(0, 50, 232, 190);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(Caption(grid, QStringLiteral("Scale"), "BlueSky"), 1, 0);
    mpScalePicker = Picker(grid, NameMap(kScaleNames, kScales));
    layout->addWidget(mpScalePicker, 1, 1, 1, 2);
    layout->addWidget(Caption(grid, QStringLiteral("Ballistics"), "BlueSky"), 2, 0, 2, 1);
    layout->addWidget(Caption(grid, QStringLiteral("Float"), "AquaLightSquare"), 2, 1);
    layout->addWidget(Caption(grid, QStringLiteral("Bar"), "AquaLightSquare"), 3, 1);
    mpFloat = Caption(grid, QStringLiteral("Undefined"), "Gray");
    mpBar = Caption(grid, QStringLiteral("Undefined"), "Gray");
    layout->addWidget(mpFloat, 2, 2);
    layout->addWidget(mpBar, 3, 2);
    layout->addWidget(Caption(grid, QStringLiteral("Segment\nBoundary"), "BlueSky"), 5, 0);
    static const char* const kBoundaryNames[] = {"Middle", "Upper"};
    // The map keys come back as the index in sltColorBoundaryChange, so "Middle" must stay at
    // kEditYellow (0) and "Upper" at kEditRed (1).
    mpBoundaryPicker = Picker(grid, NameMap(kBoundaryNames, 2));
    (void)mpBoundaryPicker->SetIndexValue(kEditRed);
    layout->addWidget(mpBoundaryPicker, 4, 1, 1, 2);
    mpBoundaryValue = Caption(grid, QStringLiteral("-72"), "Gray");
    layout->addWidget(mpBoundaryValue, 5, 1, 1, 2);

    mpPreview = new AreaScalesMeter(this);
}

void cMeterScales::InitPublisher(cZmqQtPublisher* pPublisher)
{
    // The writer is made once with the page as its parent; a later call only swaps the publisher.
    if (mpSettings == nullptr)
        mpSettings = new cJsonPublishFpAppSettings(this);
    mpSettings->pPub = pPublisher;
}

void cMeterScales::RefreshBoundaryLabel()
{
    const bool red = miEditing == kEditRed;
    const QString unit = miPreviewScale == SCALE_AES ? QStringLiteral("\ndBFS") : QStringLiteral("\ndBr");
    KeepFitted(mpBoundaryValue, QString::number(red ? miRed : miYellow) + unit);
    const char* style = red ? "RedWhite" : (miEditing == kEditYellow ? "YellowWhiteGreen" : "Gray");
    mpBoundaryValue->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
}

void cMeterScales::sltTextSliderChange(int index, QString text)
{
    (void)text;
    // An index outside the tables leaves the previewed scale, the ballistics texts and the demo
    // level as they were.
    if (ValidScale(index)) {
        miPreviewScale = index;
        KeepFitted(mpFloat, FloatBallistics(index));
        KeepFitted(mpBar, BarBallistics(index));
    }
    mpPreview->ConfigureScale(index);
    if (ValidScale(index))
        miDemo = kDemoLevels[index];
    // Levels come back in hundredths and the page works in whole dB, so -2000 becomes -20. The
    // reads follow ConfigureScale because Minimum and Maximum take no index and describe the
    // configured scale.
    miRed = mpPreview->RedLevel(index) / 100;
    miYellow = mpPreview->YellowLevel(index) / 100;
    miGreen = mpPreview->GreenLevel(index) / 100;
    mfMinimum = mpPreview->Minimum();
    mfMaximum = mpPreview->Maximum();
    // Comes after the assignments above, since the label is built from miPreviewScale, miRed and
    // miYellow.
    RefreshBoundaryLabel();
    mpPreview->UpdateMeter(&miDemo);
}

void cMeterScales::sltColorBoundaryChange(int index, QString text)
{
    (void)text;
    if (index != kEditYellow && index != kEditRed)
        return;
    miEditing = index;
    RefreshBoundaryLabel();
}

// Sets the picker and also calls the slot, so the page follows whatever the picker itself emits.
// The index must be valid, as kScaleNames is read without a check.
void cMeterScales::ShowPreviewScale(int index)
{
    (void)mpScalePicker->SetIndexValue(index);
    sltTextSliderChange(index, QString::fromLatin1(kScaleNames[index]));
}

void cMeterScales::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    if (pRoEvent == nullptr || !isVisible())
        return;
    const int c = pRoEvent->CountChange;
    // A turn wins over a press: the switch is looked at only when CountChange is 0.
    if (c != 0) {
        if (miEditing == kEditRed) {
            // Red may lie anywhere from yellow to the scale's maximum, both included. A step past
            // a limit is dropped whole, not shortened: with red -20 and yellow -30, a change of
            // -10 gives -30, while -11 leaves red at -20.
            if (miRed + c >= miYellow && miRed + c <= mfMaximum)
                miRed += c;
            mpPreview->SetRedLevel(miRed);
        } else {
            // The mirrored rule: yellow moves between the scale's minimum and red, so a knob step
            // cannot carry it above red.
            if (miRed >= miYellow + c && miYellow + c >= mfMinimum)
                miYellow += c;
            mpPreview->SetYellowLevel(miYellow);
        }
        RefreshBoundaryLabel();
    } else if (pRoEvent->SwitchChange == mqencoder::kSwitchPressed) {
        // The reset has to come first, because showing the saved scale reads the boundaries back
        // from the preview.
        mpPreview->ResetBoundaries();
        ShowPreviewScale(miSavedScale);
    } else {
        return;
    }
    mpPreview->UpdateMeterWithRepaint(&miDemo);
}

void cMeterScales::sltSaveAndSetScale()
{
    // The values to save are held in miRed and miYellow, so resetting the preview does not lose
    // them; StoreBoundaries hands them over below.
    if (miPreviewScale != miSavedScale)
        mpPreview->ResetBoundaries();
    miSavedScale = miPreviewScale;
    msSavedName = QString::fromLatin1(kScaleNames[miSavedScale]);
    miSavedRed = miRed;
    miSavedYellow = miYellow;
    mpPreview->StoreBoundaries(miSavedScale, miSavedRed, miSavedYellow);
    // The temporary byte arrays live until the end of this statement, so the text pointers are
    // good only during the call.
    mpScalePub->PublishMeterScale(kScaleNames[miSavedScale], FloatBallistics(miSavedScale).toLatin1().constData(),
                                  BarBallistics(miSavedScale).toLatin1().constData(), miSavedRed, miSavedYellow);
}

void cMeterScales::sltSetMeterScale(ScaleInfo_t* pScale)
{
    if (pScale == nullptr || pScale->OriginFromFp != 0)
        return;
    const std::string name = FieldText(pScale->Scale);
    const int index = GeteMeterScaleFromName(name.c_str());
    // Boundaries beyond any scale's range are kept to what a level can hold.
    const int red = std::clamp(pScale->RedBouandry, -300, 300);
    // In hundredths, the unit levels are held in, 300 is 30000 and still fits int16, which ends at
    // 32767.
    const int yellow = std::clamp(pScale->YellowBouandry, -300, 300);
    mpPreview->SetRedLevel(red);
    mpPreview->SetYellowLevel(yellow);
    msSavedName = QString::fromStdString(name).left(8);
    miSavedRed = red;
    miSavedYellow = yellow;
    // Stored before ShowPreviewScale, which reads the levels for this index back from the preview.
    mpPreview->StoreBoundaries(index, red, yellow);
    if (ValidScale(index)) {
        // Only a valid index is saved, so miSavedScale can be used elsewhere to index kScaleNames
        // directly.
        miSavedScale = index;
        ShowPreviewScale(index);
    }
}

void cMeterScales::showEvent(QShowEvent* event)
{
    cPageBase::showEvent(event);
    // Edits left unsaved on an earlier visit are overwritten here, in the preview as well as in
    // the page's own copies.
    mpPreview->SetRedLevel(miSavedRed);
    mpPreview->SetYellowLevel(miSavedYellow);
    miRed = miSavedRed;
    miYellow = miSavedYellow;
    mpPreview->StoreBoundaries(miSavedScale, miSavedRed, miSavedYellow);
    sltTextSliderChange(miSavedScale, QString::fromLatin1(kScaleNames[miSavedScale]));
    mpPreview->UpdateMeterWithRepaint(&miDemo);
}

void cMeterScales::hideEvent(QHideEvent* event)
{
    cPageBase::hideEvent(event);
    // Puts the picker back on the saved scale while leaving, since showEvent refreshes the labels
    // and the preview but does not set the picker.
    if (miPreviewScale != miSavedScale && ValidScale(miSavedScale))
        ShowPreviewScale(miSavedScale);
}

void cMeterScales::sltCancelExit()
{
    // Only the preview is reset here; miRed and miYellow are reloaded from the saved pair at the
    // next showEvent.
    mpPreview->ResetBoundaries();
    emit sigExitToPage(PAGE_UNIT_SETTINGS);
}

} // namespace touchdeck
