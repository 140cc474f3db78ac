#pragma once
// The picture of the Atmos grid page: a listening room in perspective (a
// back wall, ten nested frames, floor, ceiling and side-wall lines) with
// twelve numbered objects that wander at random; an object's circle grows
// and brightens the nearer it is to the viewer. A demonstration without a
// data source: the wandering follows a pseudo-random sequence fixed by the
// seed, so the same seed always draws the same pictures.
// All coordinates are pixels of the 480 x 230 picture, which the painter's
// transform may scale: the lines keep their widths on the device, and the
// numbers keep readable type on plates in their circles' colours, kept
// apart (widgets/MarkerLabels.h). GUI thread only.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <random>

class QPainter;

class DolbyGrid : public QObject
{
    Q_OBJECT

public:
    static constexpr int kObjects = 12;
    static constexpr int kRectangles = 10;
    static constexpr uint32_t kDefaultSeed = 20241212;
    static constexpr int kPictureWidth = 480;
    static constexpr int kPictureHeight = 230;
    // Where objects may wander.
    static constexpr int kMinX = 36;
    static constexpr int kMaxX = 390;
    static constexpr int kMinY = 21;
    static constexpr int kMaxY = 180;
    // The back wall.
    static constexpr int kWallX = 180;
    static constexpr int kWallY = 87;
    static constexpr int kWallWidth = 120;
    static constexpr int kWallHeight = 57;

    explicit DolbyGrid(uint32_t seed = kDefaultSeed, QObject* parent = nullptr);

    // Eight moves of randomly picked objects.
    void SetRandomMovements();
    // One move of an object: even moves go 3 up and left, odd ones 3 down and
    // right, turning back by 5 at the edges.
    static QPoint StepObject(const QPoint& position, int move);
    void DrawPicture(QPainter* painter);
    void DrawCircle(QPainter* painter);
    void FindPoint(int, int, int, int, int, int) {}

    // Circle size and colour of an object at the point, by the innermost
    // stored frame holding it strictly inside (38 pixels, red, outside all).
    int CircleSizeAt(const QPoint& point) const;
    QColor CircleColourAt(const QPoint& point) const;

    const std::array<QPoint, kObjects>& Objects() const { return mObjects; }
    void SetObject(int index, const QPoint& position) { mObjects.at(size_t(index)) = position; }
    const std::array<QRect, kRectangles>& Rectangles() const { return mRectangles; }

private:
    int InnermostRectangle(const QPoint& point) const;

    std::mt19937 mRandom;
    std::array<QPoint, kObjects> mObjects;
    std::array<QRect, kRectangles> mRectangles{};
};
