/*
 * Turns each window request into a line of text in one shared list, so tests can check both what
 * was asked and in which order. Raising and minimising also change the set that the front query
 * reads.
 */
#include "FakeWindowSystem.h"

#include <QWidget>

namespace fptest {

cFakeWindowSystem* cFakeWindowSystem::Install()
{
    return static_cast<cFakeWindowSystem*>(cWindowSystem::Install(std::make_unique<cFakeWindowSystem>()));
}

void cFakeWindowSystem::SetBackground(const QBrush& brush)
{
    mBackground = brush;
    // The alpha comes first in the name: opaque red is logged as "background #ffff0000".
    const QString what = brush.style() == Qt::TexturePattern ? QStringLiteral("picture") : brush.color().name(QColor::HexArgb);
    mCalls << QStringLiteral("background ") + what;
}

void cFakeWindowSystem::BringToFront(QWidget* window)
{
    mInFront.insert(window);
    mCalls << QStringLiteral("front ") + (window ? window->objectName() : QString());
}

void cFakeWindowSystem::Minimise(QWidget* window)
{
    mInFront.remove(window);
    mCalls << QStringLiteral("minimise ") + (window ? window->objectName() : QString());
}

bool cFakeWindowSystem::IsInFront(const QWidget* window) const
{
    return mInFront.contains(window);
}

void cFakeWindowSystem::SetInFront(const QWidget* window, bool inFront)
{
    // Leaves no line in the call list.
    if (inFront)
        mInFront.insert(window);
    else
        mInFront.remove(window);
}

} // namespace fptest
