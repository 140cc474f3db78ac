#pragma once
// The termination of the four AES inputs: sysfs GPIO lines 890 + 8..11
// ("AES1Term".."AES4Term"), high = terminated, all on from creation. The
// unit settings' single switch sets all four. (The AES input status word
// itself is the drivers' cAesStatus, which the audio clock reads.)
//
// Process-wide singleton (cSingleton); reactor thread only.

#include "LogSite.h"

#include <memory>

template <class T> class cSingleton;
class cGpioProc;

namespace rackd {

class cAesTermination
{
public:
    static constexpr int kInputs = 4;

    static cAesTermination* GetInstance();
    static cAesTermination* Existing();
    static void DeleteInstance();
    ~cAesTermination();
    cAesTermination(const cAesTermination&) = delete;
    cAesTermination& operator=(const cAesTermination&) = delete;

    // Input 1..4's termination; a value equal to the one last set does
    // nothing. The line is driven without checking the result (the GPIO
    // layer logs a failure).
    void SetAesTermination(int input, bool on);
    void SetAesTermination1(bool on) { SetAesTermination(1, on); }
    void SetAesTermination2(bool on) { SetAesTermination(2, on); }
    void SetAesTermination3(bool on) { SetAesTermination(3, on); }
    void SetAesTermination4(bool on) { SetAesTermination(4, on); }
    bool GetAesTermination(int input) const { return input >= 1 && input <= kInputs && mbAesTerm[input - 1]; }

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cAesTermination>;
    cAesTermination();

    std::unique_ptr<cGpioProc> mpLine[kInputs];
    bool mbAesTerm[kInputs] = {};
};

} // namespace rackd
