/*
 * Turns decoder settings and presentation records into positions for the render area to draw. A
 * change of view picks the room's geometry and the speaker map, then places the kept presentation
 * again; a new record replaces the kept copy and takes the same path through PlacePresentation.
 * The render area holds pointers to the member lists here, so they are refilled in place and
 * handed over after each rebuild.
 */
#include "PageDolbyVisualiser.h"

#include "DolbyDecoderSettings.h"
#include "FpConsole.h"
#include "RenderArea.h"

#include <QResizeEvent>

#include <cstring>

namespace metaview {

namespace {

constexpr float kTopBackWall = 0.7f;
constexpr float kTopRingGrowth = 1.037f;
constexpr float kFrontBackWall = 0.5f;
constexpr float kFrontRingGrowth = 1.07f;

const QPointF kTopScreen[4] = {{155, 25}, {316, 25}, {298, 45}, {174, 45}};
const QPointF kFrontScreen[4] = {{165, 110}, {307, 110}, {307, 160}, {165, 160}};
const QColor kFrontScreenColour(92, 8, 99);

} // namespace

cPageDolbyVisualiser::cPageDolbyVisualiser(QWidget* parent) : cPageBase(parent)
{
    mpRenderArea = new RenderArea(this);
    mpRenderArea->setGeometry(rect());
    mBedMap = BedMap(mView);
    mpRenderArea->SetScreenPoints(kTopScreen, Qt::black, QString::fromLatin1(ViewName(mView)));
}

void cPageDolbyVisualiser::resizeEvent(QResizeEvent* event)
{
    cPageBase::resizeEvent(event);
    mpRenderArea->setGeometry(rect());
}

void cPageDolbyVisualiser::ApplyView(const char* text)
{
    if (text != nullptr && std::strcmp(text, "Top View") == 0)
        mpRenderArea->SetScalingFactor(kTopBackWall, kTopRingGrowth);
    else if (text != nullptr && std::strcmp(text, "Front View") == 0)
        mpRenderArea->SetScalingFactor(kFrontBackWall, kFrontRingGrowth);
    // mView and mBedMap must both be renewed before PlacePresentation below, which places objects
    // by the one and speakers by the other.
    mView = ViewFromText(text);
    mBedMap = BedMap(mView);
    const QString name = QString::fromLatin1(ViewName(mView));
    if (mView == eVisualiserView::Front)
        mpRenderArea->SetScreenPoints(kFrontScreen, kFrontScreenColour, name);
    else
        mpRenderArea->SetScreenPoints(kTopScreen, Qt::black, name);
    // Positions of a kept presentation are those of the old view.
    if (mPresentation)
        PlacePresentation();
}

void cPageDolbyVisualiser::sltSetDolbyDecoderMode(DolbyDecoderSettings_s* pSettings)
{
    if (pSettings != nullptr)
        ApplyView(pSettings->VisualiserMode);
}

void cPageDolbyVisualiser::sltSetVisualiserView(const char* pView)
{
    ApplyView(pView);
}

void cPageDolbyVisualiser::sltResetDolbyGrid(bool reset)
{
    mbGridReset = reset;
    HandListsToArea();
}

// A reset hands over null pointers but leaves the lists filled, so a later false brings the
// markers back without a new record. While the reset lasts, new records still refill the lists
// unseen.
void cPageDolbyVisualiser::HandListsToArea()
{
    mpRenderArea->SetDynamicObjectList(mbGridReset ? nullptr : &mObjects);
    mpRenderArea->SetBedObjectList(mbGridReset ? nullptr : &mBeds, mbGridReset ? nullptr : &mBedNames);
}

void cPageDolbyVisualiser::sltSetDolbyED2Data(dlb_pwk_pa_status* pStatus)
{
    if (pStatus == nullptr)
        return;
    // The copy lets a later change of view place the presentation again without the caller's
    // record.
    mPresentation = *pStatus;
    PlacePresentation();
}

void cPageDolbyVisualiser::PlacePresentation()
{
    mObjects.clear();
    mBeds.clear();
    mBedNames.clear();
    miSelected = mPresentation->selected;
    // With no presentation to show, the lists stay empty and the caption gets an empty name.
    const dlb_pwk_presentation* presentation =
        mPresentation->presentation_count >= 1 ? SelectedPresentation(*mPresentation) : nullptr;
    if (presentation != nullptr) {
        for (int i = 0; i < ObjectCount(*presentation); ++i) {
            const dlb_pwk_object& o = presentation->objects[i];
            mObjects.append(ObjectPosition(o.x, o.y, o.z, mView));
        }
        for (int i = 0; i < BedCount(*presentation); ++i) {
            const int index = presentation->beds[i].speaker_index;
            const char* name = SpeakerName(index);
            if (name == nullptr) {
                // The index comes from outside: at its rate gate's pace.
                FP_CONSOLE_LIMITED(FpZevError, "Index %d or in GetTargetNameFromSources.\n", index);
                // Skipping before either append keeps mBedNames and mBeds the same length, since
                // they are paired by index.
                continue;
            }
            mBedNames.append(QString::fromLatin1(name));
            // A name the view's map lacks gets the origin, which still keeps the pair complete.
            mBeds.append(mBedMap.value(QString::fromLatin1(name), QVector3D(0, 0, 0)));
        }
    }
    HandListsToArea();
    QString name;
    // strnlen bounds the length for a name that fills its array without a terminator.
    if (presentation != nullptr)
        name = QString::fromUtf8(presentation->name, int(strnlen(presentation->name, sizeof presentation->name)));
    mpRenderArea->SetPresentationName(name);
}

} // namespace metaview
