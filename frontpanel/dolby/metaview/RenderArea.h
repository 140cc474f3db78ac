#pragma once
// The visualiser's drawing: a perspective room (back wall, ten rings towards
// the viewer, edges and a grid), the picture screen, bed speakers as
// labelled squares and dynamic objects as numbered circles. The picture is
// 472 x 266 around the centre (236, 133), drawn from the page's top-left
// corner; what lies outside the 320 x 240 screen is not seen.
// The lists it draws are the page's: it keeps pointers (null = none) and
// copies nothing. GUI thread only.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector3D>
#include <QWidget>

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
    // Ring k (1..10) as the last paint drew it.
    QRect Ring(int k) const { return k >= 1 && k <= kRings ? mRings[k - 1] : QRect(); }
    QString Caption() const { return msCaption; }
    QColor ScreenColour() const { return mScreenColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawVisualiserView(QPainter& painter);
    void DrawBedObjects(QPainter& painter);
    void DrawDynamicObjects(QPainter& painter);
    // A marker (square or circle) with its label at a room position.
    void DrawMarker(QPainter& painter, const QVector3D& position, const QString& label, bool circle);

    QRect mBackWall;
    float mfRingGrowth = 1.07f;
    QRect mRings[kRings];
    QRect mCaptionRect{106, 244, 260, 30};
    QPointF mScreen[4];
    QColor mScreenColour{Qt::black};
    QString msViewName;
    QString msCaption;
    const QList<QVector3D>* mpObjects = nullptr;
    const QList<QVector3D>* mpBeds = nullptr;
    const QList<QString>* mpBedNames = nullptr;
};

} // namespace metaview
