/*
 * Compares entries with the stored passcode and signals a match; a new passcode replaces the old
 * for the next entry.
 */
#include "PagePasscode.h"

#include "PasscodeDefaults.h"
#include "shell/PageIndex.h"

namespace touchdeck {

cPagePasscode::cPagePasscode(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_PASSCODE, QStringLiteral("cPagePasscode"))
    , msPasscode(QString::fromStdString(cPasscodeDefaults::Load().gate))
{
}

bool cPagePasscode::Submit(const QString& entry)
{
    if (entry != msPasscode)
        return false;
    // Notes name the call only, so neither entry nor passcode reaches them.
    Note("sigPasswordAccepted");
    emit sigPasswordAccepted(false);
    return true;
}

void cPagePasscode::sltSetPasscode(QString passcode)
{
    msPasscode = passcode;
    Note("sltSetPasscode");
}

} // namespace touchdeck
