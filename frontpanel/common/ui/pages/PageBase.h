#pragma once
// The base of every front-panel page: a black 320 x 240 widget that the
// program's main window keeps in its page stack. It carries a hidden
// notification button, a hidden volume-or-balance label, the signals by
// which a page asks to change page, and two slots pages override.
// Signals carrying a pointer are meant for direct connections: the record
// lives only during the emission.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
struct Notification_s;

class cPageBase : public QWidget
{
    Q_OBJECT

public:
    explicit cPageBase(QWidget* parent = nullptr);

    // "Volume : <volume>".
    void SetVolume(int volume);
    // "L : <left> / R : <right>".
    void SetBalance(int left, int right);
    void ShowVolBaLbl(bool show);
    // The largest point size at which the text fits the label (searched up
    // or down from the label's current size; never below 1 point). The label
    // is not changed.
    static int GetFontSizeForLabel(const QString& text, const QLabel* label);

    QPushButton* NotificationButton() const { return mpNotificationButton; }
    QLabel* VolumeBalanceLabel() const { return mpVolBalLabel; }

signals:
    void sigExitToMainMenu();
    void sigExitToPage(int page);
    void sigExitToPreviousPage();
    void sigShowNotification();
    void sigSetShowNotification(Notification_s* notification);

public slots:
    // Pages drop unfinished edits here; nothing in the base.
    virtual void sltForceCancelExit();
    // The notification button's press; nothing in the base.
    virtual void sltShowNotification();

private:
    QPushButton* mpNotificationButton = nullptr;
    QLabel* mpVolBalLabel = nullptr;
};
