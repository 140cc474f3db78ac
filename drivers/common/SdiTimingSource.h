#pragma once
// What the audio clock needs to know of the SDI inputs, asked of the program
// that follows them: the hardware manager's SDI signal handler implements it
// and is installed at start-up. The drivers only read through it; which
// input is followed, and where an input's status word comes from, is the
// program's business. While none is installed an SDI clock source gets no
// rate and never locks.
//
// Install and Installed are safe from any thread; the calls go to the
// installed source from the reactor thread.

class cSdiTimingSource
{
public:
    // A source uninstalls itself when it is destroyed.
    virtual ~cSdiTimingSource();

    // *out = 1.0, then, while SDI input 0-3 is locked, its line rate (total
    // lines per frame x exact frame rate, lines per second: the timing rate
    // the CS2000 sees). 1 for an input outside 0-3 or without a status,
    // else 0.
    virtual int GetSdiLineRate(int input, double* out) = 0;
    // The video crosspoint index (input 0-3) being followed.
    virtual int GetVideoXpIndex() const = 0;

    // The installed source, null while none is.
    static cSdiTimingSource* Installed();
    // Installs source (null: none) and returns the one it replaces. The
    // caller keeps ownership.
    static cSdiTimingSource* Install(cSdiTimingSource* source);
    // Uninstalls source if it is the installed one.
    static void Uninstall(cSdiTimingSource* source);
};
