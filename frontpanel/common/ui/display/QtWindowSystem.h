#pragma once
// The window-system back end on Qt 5. On the board's framebuffer platforms
// (linuxfb, eglfs) a program's window is full screen and the background is a
// full-screen window of its own below every program window; on a desktop the
// windows are normal ones and minimising is the window manager's.

#include "display/WindowSystem.h"

#include <QBrush>
#include <QPointer>
#include <QWidget>

class cQtWindowSystem : public cWindowSystem
{
public:
    cQtWindowSystem();
    ~cQtWindowSystem() override;

    void SetBackground(const QBrush& brush) override;
    void BringToFront(QWidget* window) override;
    void Minimise(QWidget* window) override;
    bool IsInFront(const QWidget* window) const override;

    // The brush last set (black before any).
    QBrush Background() const { return mBackground; }

    // True on the board's platforms, where windows are full screen.
    static bool IsFramebufferPlatform();

private:
    QBrush mBackground;
    QPointer<QWidget> mpBackgroundWindow;
};
