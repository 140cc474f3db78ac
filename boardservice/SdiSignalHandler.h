#pragma once
// The hardware manager's SDI signal handler: follows the selected video
// input every 10 ms. It selects the input in the logic, waits for a stable
// signal (200 ms of the same status word), then drives the "SDI_out_HD" line
// (high for SD) and reports the format ready; for a 6G/12G input whose rate
// family (fractional or integer) differs from the logic's SDI output
// reference (bit 29 of the LCD control register, the QPLL) it toggles that
// reference and waits 1 s for the result; an input that the logic holds
// locked but whose word does not decode as locked keeps being toggled about
// once a second.
//
// States: 0/2 -> 1 -> 4 follow; 5 start the settle wait, 6 settle, 3 stable
// (format ready, then as 4); 7 toggle the QPLL, 8 after the toggle.
//
// It is also the drivers' SDI timing source: the audio clock derives the
// CS2000 input from the followed input's line rate (the program installs
// it at start-up with cSdiTimingSource::Install; deleting it uninstalls it).
//
// Process-wide singleton; reactor thread only. Results: 0 success unless
// a function says otherwise.

#include "LogSite.h"
#include "SdiTimingSource.h"
#include "Timer.h"

#include <cstdint>
#include <memory>
#include <string>

class cGpioExpTca5555;

template <class T> class cSingleton;

namespace rackd {

class cSdiStatus;

class cSdiSignalHandler : public cSdiTimingSource
{
public:
    static constexpr int kInputs = 4;
    static constexpr uint32_t kUnknownSize = 8192; // width and lines after a request

    static cSdiSignalHandler* GetInstance();
    static cSdiSignalHandler* Existing();
    static void DeleteInstance();
    ~cSdiSignalHandler() override;

    // The four inputs' status objects, the logic's current QPLL rate bit and
    // the HD-out line driven low.
    void Init(int slot);
    // The 10 ms step.
    void Process();
    // From the player: follow input 0..3 from the next step.
    void RequestInput(int input);

    // out = 1.0, then the input's exact frame rate when it is locked.
    // 1 for an input above 3 or when the status objects do not exist, else 0.
    int GetSdiFrameRate(int input, double* out);
    // The same with the input's line rate (total lines per frame x exact
    // frame rate, lines per second): the timing rate the CS2000 sees.
    int GetSdiLineRate(int input, double* out) override;
    // 1 for a locked input with its rate family (payload's for 12G, else
    // the word's: 1 fractional, 0 integer, -1 unknown) and word; 0 for an
    // unlocked or missing input (fractional -1, word the status word or 0).
    int GetSdiInfo(int input, int* fractional, uint32_t* word);
    // Reads the followed input: 1 when locked (rate, mode, text and, when
    // it changed, the format taken), else 0.
    int ReadInput(int input, int* fractional, uint32_t* word);
    // 0 with the last stable format when the last read found the requested
    // input locked, else 1.
    int GetVideoFormat(uint32_t* width, uint32_t* lines, uint32_t* rateThousandths, bool* progressive) const;
    // The input's status (refreshed); null above 3.
    cSdiStatus* GetSdiStatus(int input);
    // Toggles the logic's SDI output reference for an input the logic holds
    // locked.
    void ToggleQpll(int input);
    // The HD-out line: high for an SD input; written only on a change.
    void ApplyHdOut();

    // The video crosspoint index (input 0-3) being followed.
    int GetVideoXpIndex() const override { return miInput; }
    void SetVideoXpIndex(int input) { miInput = input; }

    int GetState() const { return miSigState; }
    bool IsFormatReady() const { return mbFormatReady; }
    bool IsQpllFractional() const { return mbQpllFractional; }
    bool GetHdOut() const { return mbHdOut; }
    bool IsLastReadOk() const { return mbLastReadOk; }
    int GetLastInput() const { return miLastInput; }
    int GetRequestedInput() const { return miRequestedInput; }
    uint32_t GetLastWord() const { return muLastWord; }
    const std::string& GetStatusText() const { return msStatusText; }

    SITE_LOG_MEMBERS

private:
    // GetSdiInfo of a status already read (null: missing).
    static int InfoOf(const cSdiStatus* status, int* fractional, uint32_t* word);
    friend class cSingleton<cSdiSignalHandler>;
    cSdiSignalHandler();
    int GetRate(int input, bool lineRate, double* out);
    void TakeRequest(int nextState);
    void SelectPendingInput();
    bool NeedsToggle(int fractional) const;
    void Follow();
    void Settle();
    void AfterToggle();

    int miSigState = 0;
    int miPrevSigState = 0;
    std::unique_ptr<cGpioExpTca5555> mpHdOutLine;
    bool mbHdOut = false;
    cTimer mStableTimer;
    cTimer mSettleTimer;
    cTimer mToggleTimer;
    cTimer mSelectTimer;
    int miRequestedInput = 0;
    int miInput = 0;
    int miLastInput = -1;
    uint32_t muLastWord = 0;
    uint32_t muWidth = 0;
    uint32_t muLines = 0;
    uint32_t muRate = 0;
    bool mbInterlaced = false;
    int miRxMode = 0;
    bool mbFormatReady = false;
    bool mbLockSeen = false;
    bool mbQpllFractional = false;
    bool mbLastReadOk = false;
    bool mbInputRequest = false;
    bool mbSelectPending = false;
    std::string msStatusText;
};

} // namespace rackd
