#pragma once
// The "Network Settings" page (page PAGE_NETWORK): the unit's addresses as
// the system settings service last reported them, DHCP on or off, and the
// address, netmask, gateway and DNS server typed on the numeric keypad.
// "Save and Exit" checks the typed address, netmask and gateway with the
// network utilities and sends "FpReqNetworkSettings" through the program's
// cJpnIpSet only when all three pass; otherwise an error box names the
// first bad value and nothing is sent. With DHCP on only the flag is sent.
// Records passed to the slots are copied during the call. GUI thread only.

#include "pages/PageBase.h"

#include "SystemSettings.h"

#include <QList>

class QMessageBox;
class QPushButton;
class cButtonStyled;
class cJpnIpSet;

namespace touchdeck {

class cNumericKeyboard;

class cPageNetwork : public cPageBase
{
    Q_OBJECT

public:
    enum Row_e : int { ROW_ADDRESS = 0, ROW_MASK, ROW_GATEWAY, ROW_DNS, ROW_COUNT };

    explicit cPageNetwork(QWidget* parent = nullptr);
    // The program's network-settings request, used by the save.
    void SetIpSetPublisher(cJpnIpSet* pPublisher);

    const IpStatusString_s& Record() const { return mRecord; }
    cButtonStyled* DhcpButton() const { return mpDhcp; }
    cButtonStyled* NameButton(int row) const { return mNames.value(row); }
    cButtonStyled* ValueButton(int row) const { return mValues.value(row); }
    cButtonStyled* SaveButton() const { return mpSave; }
    cButtonStyled* CancelButton() const { return mpCancel; }
    cNumericKeyboard* Keypad() const { return mpKeypad; }
    QMessageBox* ErrorBox() const { return mpErrorBox; }

signals:
    // What the page was asked, for the program's test probe (off by default).
    void sigProbeNote(const QString& note);

public slots:
    void sltNewConfigReceived(const IpStatusString_s* pSettings);
    void sltForceCancelExit() override;

private slots:
    void sltAddress();
    void sltMask();
    void sltGateway();
    void sltDns();
    void sltSaveExit();
    void sltCancelExit();
    void sltToggleDhcpMode();
    void sltReceiveValue(QString value);

private:
    void BuildLayout();
    void BuildErrorBox();
    void UpdateWidgets();
    void ReadWidgets();
    void EnableRows(bool enabled);
    void OpenKeypad(int row);
    void CloseKeypad();
    // The error text of the typed values, empty when all three pass.
    QString CheckTypedValues() const;

    IpStatusString_s mRecord{};
    QPushButton* mpEdited = nullptr;
    cJpnIpSet* mpIpSet = nullptr;
    cButtonStyled* mpCancel = nullptr;
    cButtonStyled* mpSave = nullptr;
    cButtonStyled* mpDhcp = nullptr;
    QList<cButtonStyled*> mNames;
    QList<cButtonStyled*> mValues;
    cNumericKeyboard* mpKeypad = nullptr;
    QMessageBox* mpErrorBox = nullptr;
};

} // namespace touchdeck
