#pragma once
// The hardware manager's SDI signal handler: follows the selected video
// input. Here: the rates the audio clock derives the CS2000 input frequency
// from, and the video crosspoint index it follows: the program installs it
// at start-up as the drivers' SDI timing source (cSdiTimingSource::Install);
// deleting it uninstalls it.
// Process-wide singleton; reactor thread only.

#include "LogSite.h"
#include "SdiTimingSource.h"

namespace rackd {

class cSdiSignalHandler : public cSdiTimingSource
{
public:
    static cSdiSignalHandler* GetInstance();
    static void DeleteInstance();

    // Creates the four input status objects (cSdiSetStatus::Init).
    void Init(int slot);

    // out = 1.0, then the input's exact frame rate when it is locked.
    // 1 for an input above 3 or when the status objects do not exist, else 0.
    int GetSdiFrameRate(int input, double* out);
    // The same with the input's line rate (total lines per frame x exact
    // frame rate, lines per second): the timing rate the CS2000 sees.
    int GetSdiLineRate(int input, double* out) override;

    // The video crosspoint index (input 0-3) being followed.
    int GetVideoXpIndex() const override { return miInput; }
    void SetVideoXpIndex(int input) { miInput = input; }

    SITE_LOG_MEMBERS

private:
    cSdiSignalHandler();
    int GetRate(int input, bool lineRate, double* out);

    static cSdiSignalHandler* mpInstance;
    int miInput = 0;
};

} // namespace rackd
