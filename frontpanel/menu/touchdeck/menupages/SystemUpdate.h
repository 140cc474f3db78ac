#pragma once
// The "System Update" page (page PAGE_SYSTEM_UPDATE): asks the application
// server for the packages that can be installed ("FpSystemUpdate"
// GetPackages, on every show and "Refresh"), lists them with their
// versions, and sends the chosen one (ApplyPackage) after a Yes on the
// confirmation box. Once the installer reports "Starting software upgrade"
// the page turns into a progress display that cannot be left and asks for
// nothing more. The package list is copied (at most five entries, texts
// terminated); installer texts are shown as plain text inside the page's
// own rich-text frame, fitted whole into the message box (widgets/TextFit.h:
// smaller type down to the readable floor, a word too long for a line
// broken across lines). GUI thread only.

#include "pages/PageBase.h"

#include "JsonParseSystemUpdate.h"

#include <memory>

class QLabel;
class QMessageBox;
class QModelIndex;
class QSpacerItem;
class QTableView;
class cButtonMain;
class cJsonPublishSysUpdate;
class cLabelMenu;
class cSUDataModel;

namespace touchdeck {

class cSystemUpdate : public cPageBase
{
    Q_OBJECT

public:
    static constexpr const char* kStartText = "Starting software upgrade";

    explicit cSystemUpdate(QWidget* parent = nullptr);
    ~cSystemUpdate() override;

    bool Upgrading() const { return mbUpgrading; }
    bool HasPackages() const { return mbHasPackages; }
    QLabel* Version() const { return mpVersion; }
    QLabel* Message() const { return mpMessage; }
    QTableView* Table() const { return mpTable; }
    QMessageBox* ConfirmBox() const { return mpConfirm; }
    cButtonMain* RefreshButton() const { return mpRefresh; }
    cButtonMain* BackButton() const { return mpBack; }

signals:
    // What the page was asked, for the program's test probe (off by default).
    void sigProbeNote(const QString& note);

public slots:
    void slotSetSUInfo(SystemUpdate_t* pInfo);
    void slotSetUpdateMessage(const char* pMessage);

private slots:
    void sltCancelExit();
    void sltRefreshSU();
    void sltSUTableClicked(const QModelIndex& index);
    void sltConfirmed(int result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void BuildConfirmBox();
    // Shows the rich text as the message, fitted to MessageRoom by the
    // panels' rule (down to the readable floor).
    void ShowRich(const QString& html);
    // The height the layout gives the message once its text asks for it:
    // its own and what the stretches above the grid hold.
    int MessageRoom() const;

    SystemUpdate_t mPackages{};
    bool mbHasPackages = false;
    bool mbUpgrading = false;
    int miChosenRow = -1;
    cLabelMenu* mpTitle = nullptr;
    cButtonMain* mpRefresh = nullptr;
    cButtonMain* mpBack = nullptr;
    QLabel* mpVersion = nullptr;
    QLabel* mpMessage = nullptr;
    QTableView* mpTable = nullptr;
    QMessageBox* mpConfirm = nullptr;
    cSUDataModel* mpModel = nullptr;
    QSpacerItem* mpStretches[2] = {};
    std::unique_ptr<cJsonPublishSysUpdate> mpPublisher;
};

} // namespace touchdeck
