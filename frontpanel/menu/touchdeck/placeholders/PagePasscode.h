#pragma once
// Placeholder of the passcode gate cPagePasscode, page PAGE_PASSCODE: it
// keeps the passcode (the unit's gate setting until menu information brings
// one) and accepts an entry equal to it, so the routing behind the gate
// works now; the keypad page itself is still to come. The passcode is never
// shown, printed or told.

#include "PlaceholderPage.h"

#include <QString>

namespace touchdeck {

class cPagePasscode : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPagePasscode(QWidget* parent = nullptr);

    // An entry of the keypad: equal to the stored passcode (exact text
    // comparison) emits sigPasswordAccepted(false). True when it matched.
    bool Submit(const QString& entry);

signals:
    void sigPasswordAccepted(bool bRequired);

public slots:
    void sltSetPasscode(QString passcode);

private:
    QString msPasscode;
};

} // namespace touchdeck
