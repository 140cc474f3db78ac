#pragma once
// The display a front-panel program runs on, process-wide: the meter
// program creates it with its display name, the menu program's source page
// with an empty name and 6. The first call decides; later calls get the same
// object whatever they pass. GUI thread only.

#include <QString>

class cSingletonGlobal
{
public:
    enum Display_e : int { DISPLAY_OTHER = 0, DISPLAY_LEFT = 1, DISPLAY_RIGHT = 2 };

    // Creates the object on the first call: display 1 for exactly
    // "LeftMeterDisplay", 2 for "RightMeterDisplay", 0 for any other name,
    // and the value. Later calls ignore their arguments.
    static cSingletonGlobal* GetInstance(const QString& name, int value);
    // Frees it (at exit, and between tests).
    static void DeleteInstance();

    int GetDisplay() const { return miDisplay; }
    int GetValue() const { return miValue; }

    cSingletonGlobal(const cSingletonGlobal&) = delete;
    cSingletonGlobal& operator=(const cSingletonGlobal&) = delete;

private:
    cSingletonGlobal(const QString& name, int value);

    int miDisplay;
    int miValue;
};
