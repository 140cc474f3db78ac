#pragma once
// The visualiser's drawing: a perspective room (back wall, ten rings towards
// the viewer, edges and a grid), the picture screen, bed speakers as
// labelled squares and dynamic objects as numbered circles. The room model
// is a 472 x 266 picture around the centre (236, 133) (VisualiserGeometry.h);
// the area shows that picture whole, scaled to fit above the caption line,
// the two centred on the area (the page gives the area the screen). Lines
// keep their widths in pixels; the labels, on plates in their markers'
// colour, keep readable type and are kept apart (widgets/MarkerLabels.h); the
// caption is fitted to the area's width.
// The lists it draws are the page's: it keeps pointers (null = none) and
// copies nothing. GUI thread only.

#include <QColor>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QVector3D>
#include <QWidget>

#include <vector>

class QPaintDevice;
class QPainter;

namespace metaview {

class RenderArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRings = 10;

    explicit RenderArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Back wall: width int(415 a), height int(234 a), centred on (236, 133)
    // by whole-pixel halves; s is the growth of each ring over the last.
    void SetScalingFactor(float a, float s);
    // The screen's four corners, its colour (also the back wall's) and the
    // view's name for the caption. Repaints.
    void SetScreenPoints(const QPointF (&points)[4], const QColor& colour, const QString& viewName);
    // Caption "<view name> : <presentation name> ".
    void SetPresentationName(const QString& name);
    void SetDynamicObjectList(const QList<QVector3D>* objects);
    void SetBedObjectList(const QList<QVector3D>* beds, const QList<QString>* names);

    QRect BackWall() const { return mBackWall; }
    float RingGrowth() const { return mfRingGrowth; }
    // Ring k (1..10) as the last paint drew it (the back wall and the rings
    // in picture coordinates).
    QRect Ring(int k) const { return k >= 1 && k <= kRings ? mRings[k - 1] : QRect(); }
    QString Caption() const { return msCaption; }
    QColor ScreenColour() const { return mScreenColour; }
    // Where the last paint put the picture: picture to area coordinates.
    QTransform PictureToArea() const { return mToArea; }
    // The caption's line under the picture, as the last paint laid it out.
    QRectF CaptionBox() const { return mCaptionBox; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Marker
    {
        QRectF box; // on the area
        QString label;
        bool circle;
    };

    // The picture's place and scale and the caption's line, for the
    // area's size and the caption's type on the device.
    void LayOut(const QPaintDevice* device);
    QPen Pen(const QColor& colour, double pixels) const;
    void DrawVisualiserView(QPainter& painter);
    void DrawCaption(QPainter& painter);
    // The beds' squares, then the objects' circles, that can be drawn.
    std::vector<Marker> Markers() const;
    void AddMarker(std::vector<Marker>* markers, const QVector3D& position, const QString& label, bool circle) const;
    void DrawMarkers(QPainter& painter, const std::vector<Marker>& markers);
    void DrawLabels(QPainter& painter, const std::vector<Marker>& markers);

    QRect mBackWall;
    float mfRingGrowth = 1.07f;
    QRect mRings[kRings];
    QTransform mToArea;
    double mfScale = 1.0;
    QRectF mCaptionBox;
    QPointF mScreen[4];
    QColor mScreenColour{Qt::black};
    QString msViewName;
    QString msCaption;
    const QList<QVector3D>* mpObjects = nullptr;
    const QList<QVector3D>* mpBeds = nullptr;
    const QList<QString>* mpBedNames = nullptr;
};

} // namespace metaview
