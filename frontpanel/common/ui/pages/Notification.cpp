/*
 * Turns each arriving notification into a Shown record and either presents it at once or, under a
 * standing critical one, holds it in mKept. Present fills the widgets from a record and sets
 * mbCritical; Dismiss, reached from the Back button and from a touch on the page, is what clears
 * it. Dismissing a critical one sends the kept record through Present again, so it looks the same
 * as if it had been shown on arrival.
 */
#include "pages/Notification.h"

#include "images/FpImages.h"
#include "FpConsole.h"
#include "style/LabelStyle.h"
#include "style/SystemColor.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"
#include "widgets/TextFit.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int kLevelNone = 0; // no notification: a black page without picture
constexpr int kLevelInfo = 20;
constexpr int kLevelWarn = 30;
constexpr int kLevelError = 40;
constexpr int kLevelCritical = 50;
constexpr int kNotificationPoints = 16;

// How one level looks: the page colour, the name of the colour behind the icon, and the picture.
struct LevelLook
{
    QColor page;
    QString iconColour;
    const char* image; // null: no picture
};

LevelLook LookOf(int level)
{
    switch (level) {
    case kLevelInfo:
        return {cSysColor::GetColor(QStringLiteral("BlueSky")), QStringLiteral("BlueSky"), "Info.png"};
    case kLevelWarn:
    case kLevelError:
        return {cSysColor::GetColor(QStringLiteral("Orange")), QStringLiteral("Orange"), "Warn.png"};
    case kLevelCritical:
        return {cSysColor::GetColor(QStringLiteral("Red")), QStringLiteral("Red"), "Critical.png"};
    case kLevelNone:
        return {QColor(Qt::black), QStringLiteral("Black"), nullptr};
    // An unknown level gets the black page of "none" but a red icon box, so the two can be told
    // apart on the screen.
    default:
        return {QColor(Qt::black), QStringLiteral("Red"), nullptr};
    }
}

QString IconSheet(const QString& colourName)
{
    return QStringLiteral("background-color:") + cSysColor::GetColorString(colourName);
}

} // namespace

Notification::Notification(QWidget* parent)
    : cPageBase(parent)
    , mBackground(Qt::black)
{
    mpTitle = new cLabelMenu(this);
    mpTitle->setGeometry(70, 10, 235, 40);
    mpTitle->setStyleSheet(cLabelStyle::Get(QStringLiteral("BlueLighterBlack")));
    mpTitle->setText(QStringLiteral("Notification Title"));
    // Copied after the style sheet is set and then adjusted; it is also the reference font from
    // which CheckTitleLabelFont measures.
    mNotificationFont = mpTitle->font();
    mNotificationFont.setStyleStrategy(QFont::PreferAntialias);
    mNotificationFont.setFixedPitch(true);
    mNotificationFont.setItalic(false);
    mNotificationFont.setPointSize(kNotificationPoints);
    mpTitle->setFont(mNotificationFont);

    mpMessage = new cLabelMenu(this);
    mpMessage->setGeometry(10, 60, 295, 135);
    mpMessage->setAlignment(Qt::AlignCenter);
    mpMessage->setWordWrap(true);
    mpMessage->setStyleSheet(cLabelStyle::Get(QStringLiteral("YellowCesspoolWhite")));
    mpMessage->setFont(mNotificationFont);
    mpMessage->setText(
        QStringLiteral("Notification Message. \nThis is an Test Message.\nTest.\n Test 2"));

    mpIcon = new QLabel(this);
    mpIcon->setGeometry(10, 7, 50, 50);
    mpIcon->setScaledContents(true);
    // The picture, its red box and the sample texts are placeholders until the first Present
    // replaces them.
    mpIcon->setPixmap(QPixmap(FpImagePath("Info.png")));
    mIconSheet = IconSheet(QStringLiteral("Red"));
    mpIcon->setStyleSheet(mIconSheet);

    mpBack = new cButtonMain(this);
    mpBack->setText(QStringLiteral("Back"));
    mpBack->setGeometry(80, 200, 160, 30);
    if (!connect(mpBack, &cButtonMain::clicked, this, &Notification::sltExitToPage))
        FpZevError("Could not make sig/slot connect in Notifications Page.\n");
}

void Notification::SetNotification(int level, const char* title, const char* message, int previousPage)
{
    // The texts are copied into QStrings here, so the caller's buffers need not outlive the call
    // even when the notification is kept for later.
    const Shown notification{level, QString::fromUtf8(title == nullptr ? "" : title),
                             QString::fromUtf8(message == nullptr ? "" : message), previousPage};
    // A further critical one passes this test and replaces the one shown; whatever is kept stays
    // kept.
    if (mbCritical && level != kLevelCritical) {
        Keep(notification);
        return;
    }
    Present(notification);
}

// Holds one record at most. With an error (40) for page 3 kept, an information (20) for page 5
// leaves the error's texts but changes its return page to 5.
void Notification::Keep(const Shown& notification)
{
    // A lesser one arriving later must not hide an error the operator has
    // not seen yet; where to return to is the latest that was asked.
    if (!mKept || notification.level >= mKept->level)
        mKept = notification;
    else
        mKept->previousPage = notification.previousPage;
}

void Notification::Present(const Shown& notification)
{
    // Smaller type, then a second line, before anything is cut: a long
    // title elided first and only then made smaller left its line half
    // empty in small type.
    ShowFitted(mpTitle, notification.title);
    ShowFitted(mpMessage, notification.message);
    miPreviousPage = notification.previousPage;

    const LevelLook look = LookOf(notification.level);
    // Only a critical level changes the button and the flag. The way back is in Dismiss, which
    // must restore both before it presents a lesser notification.
    if (notification.level == kLevelCritical) {
        mpBack->hide();
        mbCritical = true;
    }
    mBackground = QBrush(look.page);
    ApplyBackground();
    // An empty pixmap clears the picture of the notification before.
    mpIcon->setPixmap(look.image == nullptr ? QPixmap() : QPixmap(FpImagePath(look.image)));
    mIconSheet = IconSheet(look.iconColour);
    mpIcon->setStyleSheet(mIconSheet);
}

void Notification::SetPreviousPage(int page)
{
    miPreviousPage = page;
}

// Measures with the 16-point reference font, so the result does not depend on an earlier refit. If
// 16 is not the fitting size, the label's former font returns at two points less than the fit: a
// fit of 12 gives 10. The lower limit of 1 matters because a point size must be positive.
void Notification::CheckTitleLabelFont(const QString& title)
{
    const QFont before = mpTitle->font();
    mpTitle->setFont(mNotificationFont);
    const int fitting = GetFontSizeForLabel(title, mpTitle);
    if (fitting != kNotificationPoints) {
        QFont refitted = before;
        refitted.setPointSize(std::max(fitting - 2, 1));
        mpTitle->setFont(refitted);
    }
}

void Notification::sltExitToPage()
{
    Dismiss();
}

void Notification::Dismiss()
{
    // Without a standing critical one, dismissing simply leaves the page.
    if (mbCritical) {
        mbCritical = false;
        mpBack->show();
        // What was kept under the critical is current now; without it the
        // page says so rather than show the dismissed critical again.
        const Shown next = mKept.value_or(Shown{kLevelNone, QString::fromLatin1(kNoneTitle), QString(), miPreviousPage});
        // The record was copied to next above, so the store can be emptied before presenting;
        // otherwise a later critical one would bring this notification up again.
        mKept.reset();
        // Cannot set mbCritical again, since SetNotification never keeps a notification of the
        // critical level.
        Present(next);
        // A warning or error needs a second touch to leave, as mbCritical is now false. Any other
        // level falls through and the page is left at once.
        if (next.level == kLevelWarn || next.level == kLevelError)
            return; // shown as it would have been when it arrived
    }
    emit sigExitToPreviousPage();
}

void Notification::ApplyBackground()
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, mBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    // With this attribute set, Qt would skip filling the background and the level's colour would
    // not appear.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void Notification::showEvent(QShowEvent* event)
{
    // Repeated at each show, so that a palette changed in the meantime does not replace the
    // level's colour.
    ApplyBackground();
    cPageBase::showEvent(event);
}

bool Notification::event(QEvent* e)
{
    // Qt passes a release that a child ignores up to its parent, so touching a passive child can
    // also end up here.
    if (e->type() == QEvent::MouseButtonRelease) {
        Dismiss();
        return true;
    }
    return QWidget::event(e);
}
