#pragma once
// The full-screen notification page: a title, a message and an icon whose
// colours follow the level (20 information, 30 and 40 warning, 50 critical).
// A critical notification stands until the operator dismisses it by
// touching the page (it has no Back button): while it stands only critical
// ones replace the content, and of the others that arrive meanwhile the
// most severe is kept, not lost (of one level the latest; a lesser one
// arriving after it does not replace it). Dismissing the critical shows the
// kept one as current (a warning or error stays on the page, information
// is stored and the page is left); with none kept the page says there is
// no notification: a dismissed critical is never shown again as if it
// stood. So the page shows the notification that arrived last, a critical
// one still standing, or the one kept under it. Title and message come
// from outside and are shown as plain text.

#include "pages/PageBase.h"

#include <QBrush>
#include <QFont>
#include <QString>

#include <optional>

class QLabel;
class cButtonMain;
class cLabelMenu;

class Notification : public cPageBase
{
    Q_OBJECT

public:
    explicit Notification(QWidget* parent = nullptr);

    // The page's texts once a dismissed critical left nothing to show.
    static constexpr const char* kNoneTitle = "No Notification";

    // Shows one notification; previousPage is where the page returns to.
    // Null texts are shown as empty ones. While a critical notification
    // stands, one that is not critical is kept for its dismissal when it is
    // at least as severe as the one kept so far, and changes nothing shown.
    void SetNotification(int level, const char* title, const char* message, int previousPage);
    void SetPreviousPage(int page);
    int PreviousPage() const { return miPreviousPage; }
    bool IsCritical() const { return mbCritical; }

    // Refits the title's font when a long title does not fit at 16 points.
    void CheckTitleLabelFont(const QString& title);

    cLabelMenu* TitleLabel() const { return mpTitle; }
    cLabelMenu* MessageLabel() const { return mpMessage; }
    QLabel* IconLabel() const { return mpIcon; }
    cButtonMain* BackButton() const { return mpBack; }

public slots:
    void sltExitToPage();

protected:
    void showEvent(QShowEvent* event) override;
    // A touch lifted from the page itself (no child took it) leaves the page.
    bool event(QEvent* e) override;

private:
    // A notification as it arrived.
    struct Shown
    {
        int level = 0;
        QString title;
        QString message;
        int previousPage = 0;
    };

    void Present(const Shown& notification);
    // Keeps a notification that arrived under the standing critical: the
    // most severe so far, returning to the page the latest one named.
    void Keep(const Shown& notification);
    void ApplyBackground();
    // The operator leaves the page: a standing critical notification is
    // dismissed with it.
    void Dismiss();

    cLabelMenu* mpTitle = nullptr;
    cLabelMenu* mpMessage = nullptr;
    QLabel* mpIcon = nullptr;
    cButtonMain* mpBack = nullptr;
    QFont mNotificationFont;
    QString mIconSheet;
    QBrush mBackground;
    bool mbCritical = false;
    int miPreviousPage = 0;
    std::optional<Shown> mKept; // arrived under the standing critical
};
