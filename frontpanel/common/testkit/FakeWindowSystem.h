#pragma once
// A recording window system for tests: remembers every call in order and
// answers IsInFront from a set the test can flip.

#include "display/WindowSystem.h"

#include <QBrush>
#include <QSet>
#include <QString>
#include <QStringList>

namespace fptest {

class cFakeWindowSystem : public cWindowSystem
{
public:
    cFakeWindowSystem() = default;

    // Installs a fresh fake as the process-wide window system and returns it
    // (owned by the singleton registry).
    static cFakeWindowSystem* Install();

    void SetBackground(const QBrush& brush) override;
    void BringToFront(QWidget* window) override;
    void Minimise(QWidget* window) override;
    bool IsInFront(const QWidget* window) const override;

    // Test side: what was asked, as "background <colour>", "front <name>",
    // "minimise <name>" (name = the window's objectName).
    const QStringList& Calls() const { return mCalls; }
    const QBrush& LastBackground() const { return mBackground; }
    void SetInFront(const QWidget* window, bool inFront);

private:
    QStringList mCalls;
    QBrush mBackground;
    QSet<const QWidget*> mInFront;
};

} // namespace fptest
