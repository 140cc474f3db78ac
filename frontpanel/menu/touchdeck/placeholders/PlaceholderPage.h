#pragma once
// Base of the menu pages still to come: a page with its title, a "Menu"
// button and a line saying what it will hold, carrying the signals and
// slots the main window wires (so routing and messaging work now). Each
// call of a page slot is told by sigPlaceholderCall ("<class>::<slot>
// [detail]"); the page probe publishes it. Records passed in are not kept.

#include "pages/PageBase.h"
#include "shell/PageIndex.h"

#include <QString>

class QLabel;

namespace touchdeck {

class cPlaceholderPage : public cPageBase
{
    Q_OBJECT

public:
    cPlaceholderPage(QWidget* parent, int pageIndex, const QString& className);

    int PageIndex() const { return miPageIndex; }
    const QString& ClassName() const { return msClassName; }

signals:
    void sigPlaceholderCall(const QString& call);

protected:
    // Tells sigPlaceholderCall "<class>::<slot>" and, when given, the detail.
    void Note(const char* slot, const QString& detail = QString());

private:
    int miPageIndex;
    QString msClassName;
    QLabel* mpBody = nullptr;
};

} // namespace touchdeck
