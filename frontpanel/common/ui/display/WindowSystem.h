#pragma once
// What the front-panel programs ask of the display they share: the
// background shown where no program window is, bringing a program's window to
// the front, minimising it, and whether it is in front. One process-wide
// instance: the Qt back end (full-screen windows on linuxfb/eglfs, normal
// windows on a desktop) unless a test installed a stand-in.
// GUI thread only.

#include <memory>

class QBrush;
class QWidget;

class cWindowSystem
{
public:
    virtual ~cWindowSystem() = default;

    // The display background (solid black by default, transparent while the
    // video plane shows, the software-upgrade picture at the end).
    virtual void SetBackground(const QBrush& brush) = 0;
    // Shows the window over the other programs' windows and gives it the
    // input focus.
    virtual void BringToFront(QWidget* window) = 0;
    // Moves the window out of sight behind the other programs' windows.
    virtual void Minimise(QWidget* window) = 0;
    // True while the window is shown and not minimised: the operator sees it.
    virtual bool IsInFront(const QWidget* window) const = 0;

    // The process-wide instance, created on first use.
    static cWindowSystem* GetInstance();
    static void DeleteInstance();
    // Test hook: replaces the instance (the old one is deleted) and returns
    // the new one, which the registry then owns.
    static cWindowSystem* Install(std::unique_ptr<cWindowSystem> windowSystem);

    cWindowSystem(const cWindowSystem&) = delete;
    cWindowSystem& operator=(const cWindowSystem&) = delete;

protected:
    cWindowSystem() = default;
};
