#pragma once
// The "System Details" page (page PAGE_SYSTEM_INFO): what the unit reports
// about itself - state and boot mode, IP address, software version, serial
// number, management MAC and the installed option card - in six rows of a
// name and a value ("Unknown" until reported). It sends nothing. Records
// passed to the slots are read during the call only; texts are read up to
// their field's end. GUI thread only.

#include "pages/PageBase.h"

#include "ServerRecords.h"
#include "SystemSettings.h"

#include <QString>

class cButtonMain;
class cLabelStyled;

namespace touchdeck {

class cPageSysInfo : public cPageBase
{
    Q_OBJECT

public:
    enum Row_e : int { ROW_STATE = 0, ROW_IP, ROW_VERSION, ROW_SERIAL, ROW_MAC, ROW_CARD, ROW_COUNT };

    explicit cPageSysInfo(QWidget* parent = nullptr);

    static QString BootModeText(int32_t bootId);
    static QString OptionCardName(const QString& partNumber);

    cLabelStyled* Value(int row) const { return mpValues[row]; }
    cButtonMain* BackButton() const { return mpBack; }

signals:
    // What the page was asked, for the program's test probe (off by default).
    void sigProbeNote(const QString& note);

public slots:
    void sltSystemInfo(const SystemInfo_s* pInfo);
    void sltHwInfo(const HardwareInfo_s* pHwInfo);

private slots:
    void sltCancelExit();

private:
    void ShowState();

    QString msValidity;
    QString msBootMode;
    QString msAbnormalStyle;
    cButtonMain* mpBack = nullptr;
    cLabelStyled* mpValues[ROW_COUNT] = {};
};

} // namespace touchdeck
