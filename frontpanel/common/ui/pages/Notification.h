#pragma once
// The full-screen notification page: a title, a message and an icon whose
// colours follow the level (20 information, 30 and 40 warning, 50 critical).
// A critical notification stands until the operator dismisses it by
// touching the page (it has no Back button): while it stands only critical
// ones replace the content, so the page shows either the notification that
// arrived last or a critical one still standing. Once dismissed, the next
// notification of any level shows. Title and message come from outside and
// are shown as plain text.

#include "pages/PageBase.h"

#include <QBrush>
#include <QFont>
#include <QString>

class QLabel;
class cButtonMain;
class cLabelMenu;

class Notification : public cPageBase
{
    Q_OBJECT

public:
    explicit Notification(QWidget* parent = nullptr);

    // Shows one notification; previousPage is where the page returns to.
    // Null texts are shown as empty ones. While a critical notification
    // stands, one that is not critical changes nothing.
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
};
