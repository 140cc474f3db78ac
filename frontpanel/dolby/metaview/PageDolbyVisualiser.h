#pragma once
// The object visualiser page: the room of RenderArea with the bed speakers
// and the dynamic objects of the selected presentation of the decoder's
// personalisation data, in the top or the front view. The page copies the
// presentation record it is given and keeps the positions it hands to the
// render area, which it keeps at its own size. GUI thread only.

#include "DolbyPresentation.h"
#include "VisualiserGeometry.h"
#include "pages/PageBase.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QVector3D>

#include <optional>

struct DolbyDecoderSettings_s;

namespace metaview {

class RenderArea;

class cPageDolbyVisualiser : public cPageBase
{
    Q_OBJECT

public:
    explicit cPageDolbyVisualiser(QWidget* parent = nullptr);

    RenderArea* Area() const { return mpRenderArea; }
    eVisualiserView View() const { return mView; }
    const QList<QVector3D>& Objects() const { return mObjects; }
    const QList<QVector3D>& Beds() const { return mBeds; }
    const QList<QString>& BedNames() const { return mBedNames; }

public slots:
    // The view of the recalled preset's decoder settings.
    void sltSetDolbyDecoderMode(DolbyDecoderSettings_s* pSettings);
    // "Top View": scale factors 0.7 / 1.037 and the top view; "Front View":
    // 0.5 / 1.07 and the front view; any other text: the top view with the
    // factors as they are. Positions of a kept presentation follow the view.
    void sltSetVisualiserView(const char* pView);
    // True draws the room alone, false the speakers and objects again.
    void sltResetDolbyGrid(bool reset);
    // A presentation record: the selected presentation's objects and beds.
    void sltSetDolbyED2Data(dlb_pwk_pa_status* pStatus);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyView(const char* text);
    void PlacePresentation();
    void HandListsToArea();

    RenderArea* mpRenderArea = nullptr;
    eVisualiserView mView = eVisualiserView::Top;
    std::optional<dlb_pwk_pa_status> mPresentation;
    int miSelected = 0;
    bool mbGridReset = false;
    QList<QVector3D> mObjects;
    QList<QVector3D> mBeds;
    QList<QString> mBedNames;
    QMap<QString, QVector3D> mBedMap;
};

} // namespace metaview
