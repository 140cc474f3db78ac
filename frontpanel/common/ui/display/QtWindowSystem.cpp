#include "display/QtWindowSystem.h"

#include <QGuiApplication>
#include <QPalette>

cQtWindowSystem::cQtWindowSystem()
    : mBackground(Qt::black)
{
}

cQtWindowSystem::~cQtWindowSystem()
{
    // At process exit the application may be gone already; its windows go
    // with the process then.
    if (QCoreApplication::instance() != nullptr)
        delete mpBackgroundWindow.data();
}

bool cQtWindowSystem::IsFramebufferPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("linuxfb") || platform == QLatin1String("eglfs");
}

void cQtWindowSystem::SetBackground(const QBrush& brush)
{
    mBackground = brush;
    if (!IsFramebufferPlatform())
        return;
    if (mpBackgroundWindow.isNull()) {
        mpBackgroundWindow = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
        mpBackgroundWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        mpBackgroundWindow->setAutoFillBackground(true);
    }
    QPalette palette = mpBackgroundWindow->palette();
    palette.setBrush(QPalette::All, QPalette::Window, brush);
    mpBackgroundWindow->setPalette(palette);
    mpBackgroundWindow->showFullScreen();
    mpBackgroundWindow->lower();
    mpBackgroundWindow->update();
}

void cQtWindowSystem::BringToFront(QWidget* window)
{
    if (window == nullptr)
        return;
    if (IsFramebufferPlatform())
        window->showFullScreen();
    else
        window->showNormal();
    window->raise();
    window->activateWindow();
}

void cQtWindowSystem::Minimise(QWidget* window)
{
    if (window == nullptr)
        return;
    // A framebuffer has no window manager to keep a minimised window: the
    // window is hidden, which lets the one below show.
    if (IsFramebufferPlatform())
        window->hide();
    else
        window->showMinimized();
}

bool cQtWindowSystem::IsInFront(const QWidget* window) const
{
    // Shown and not minimised. Keyboard focus says nothing here: on a desktop
    // each display is a window of its own, side by side with the others, and
    // a display X server without a window manager (the simulated unit's)
    // never makes a window active.
    return window != nullptr && window->isVisible() && !window->isMinimized();
}
