#pragma once
// The full-screen notification page: a title, a message and an icon whose
// colours follow the level (20 information, 30 and 40 warning, 50 critical).
// After the first critical notification only critical ones replace the
// content and the page can be left only by touching it. Title and message
// come from outside and are shown as plain text.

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
    // Null texts are shown as empty ones.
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
