/*
 * Sets up what the pages share and finds the point size at which a text fits a label. The
 * notification button and the volume-or-balance label start hidden, and both value setters write
 * to that one label, so the last call determines its text and ShowVolBaLbl its visibility. The
 * font search measures the text with Qt's word wrapping at one size after another and leaves the
 * label untouched.
 */
#include "pages/PageBase.h"

#include "images/FpImages.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/FontFit.h"

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

cPageBase::cPageBase(QWidget* parent)
    : QWidget(parent)
{
    setGeometry(0, 0, 320, 240);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black));
    setPalette(pal);
    // Without this Qt would not paint the palette's Window brush for a child widget, and the page
    // would not be black.
    setAutoFillBackground(true);

    mpNotificationButton = new QPushButton(this);
    mpNotificationButton->setGeometry(272, 190, 52, 44);
    mpNotificationButton->setStyleSheet(
        QStringLiteral("QPushButton { color:black;}QPushButton:focus{background-color: black;outline:0}"
                       "QPushButton:checked{ background-color: black;border: none; }"
                       "QPushButton:hover{ background-color: black; border-style: outset; }"));
    mpNotificationButton->setIcon(QIcon(FpLocalImagePath("notification.png")));
    mpNotificationButton->setIconSize(QSize(52, 44));
    mpNotificationButton->hide();
    // The slot is virtual, so a page's override runs on a press without a connection of its own.
    if (!connect(mpNotificationButton, &QPushButton::clicked, this, &cPageBase::sltShowNotification))
        FpZevError("Sig/Slot connect failure in PageBase.\n");

    mpVolBalLabel = new QLabel(this);
    mpVolBalLabel->setTextFormat(Qt::PlainText);
    mpVolBalLabel->setGeometry(148, 10, 198, 30);
    SetFontPoints(mpVolBalLabel, 16);
    mpVolBalLabel->setAlignment(Qt::AlignCenter);
    mpVolBalLabel->setStyleSheet(cButtonStyle::Get(QStringLiteral("Gray")));
    mpVolBalLabel->hide();
}

void cPageBase::SetVolume(int volume)
{
    mpVolBalLabel->setText(QStringLiteral("Volume : %1").arg(volume));
}

void cPageBase::SetBalance(int left, int right)
{
    mpVolBalLabel->setText(QStringLiteral("L : %1 / R : %2").arg(left).arg(right));
}

void cPageBase::ShowVolBaLbl(bool show)
{
    mpVolBalLabel->setVisible(show);
}

void cPageBase::sltForceCancelExit()
{
}

void cPageBase::sltShowNotification()
{
}

namespace {

// Width and height of a rectangle as (right - left) and (bottom - top).
struct Extent
{
    int width;
    int height;
};

// QRect's right and bottom are one less than left + width and top + height, so a 235 x 40 label
// gives 234 x 39. Room and text are measured alike, which keeps them comparable.
Extent ExtentOf(const QRect& r)
{
    return {r.right() - r.left(), r.bottom() - r.top()};
}

// The font is taken by value, so trying sizes does not alter the caller's. Width can still exceed
// the box despite wrapping when a single word is too long.
Extent TextExtent(QFont font, int points, const QString& text, const QRect& box)
{
    font.setPointSize(points);
    return ExtentOf(QFontMetrics(font).boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, text));
}

// Bounds the search when a text fits at every size tried: starting from 16 points, it ends at 117
// at the latest.
constexpr int kMaxFitSteps = 101;

} // namespace

int cPageBase::GetFontSizeForLabel(const QString& text, const QLabel* label)
{
    const QFont font = label->font();
    const QRect box = label->rect();
    const Extent room = ExtentOf(box);
    int points = std::max(PointSizeOf(font), kSmallestFontPoints);

    Extent needed = TextExtent(font, points, text, box);
    // The first measurement fixes the direction for the whole search: down if the text is too wide
    // or too high, otherwise up. An exact match in both width and height needs no search.
    int direction;
    if (needed.width > room.width)
        direction = -1;
    else if (needed.width < room.width)
        direction = needed.height <= room.height ? +1 : -1;
    else if (needed.height > room.height)
        direction = -1;
    else if (needed.height == room.height)
        return points;
    else
        direction = +1;

    for (int step = 0; step < kMaxFitSteps; ++step) {
        needed = TextExtent(font, points, text, box);
        // Strictly smaller on both sides: inside the loop, a text that just fills the box does not
        // count as fitting.
        const bool fitsWithRoom = needed.width < room.width && needed.height < room.height;
        if (direction < 0 && (fitsWithRoom || points <= kSmallestFontPoints))
            break;
        // Growing goes one size too far before it notices, so it steps back: if 17 fits and 18
        // does not, the result is 17. Shrinking stops on the fitting size itself.
        if (direction > 0 && !fitsWithRoom) {
            points = std::max(points - 1, kSmallestFontPoints);
            break;
        }
        points += direction;
    }
    return points;
}
