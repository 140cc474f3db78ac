#pragma once
// The SDI status publisher: every 100 ms the input the video source selects
// (index 1: input 0, index 2: input 1, 0: the input chosen before) is read
// and decoded; "MXOptSDIStatus" goes out when its status changed and at
// least every 3000 ms. Nothing is published before the video source chose
// an input once.
//
// Process-wide (cSingleton); reactor thread only.

#include "cardservice/SdiStatus.h"
#include "Singleton.h"
#include "Timer.h"

#include <memory>

namespace cardd {

class cSdiSetStatus
{
public:
    static constexpr uint32_t kRepublishMs = 3000;

    static cSdiSetStatus* GetInstance();
    static cSdiSetStatus* Existing();
    static void DeleteInstance();

    // Creates the two inputs (cage 2, SFP connector, 12G) for the slot.
    void Init(int slot);
    // sdiStatusUpdateTimer.
    void Update();

    // 0 none, 1 input 0, 2 input 1.
    int GetSelectedInput() const { return miSelected; }
    cSdiStatus* Input(int input) { return input == 0 ? mpInput0.get() : input == 1 ? mpInput1.get() : nullptr; }

    // The video-source index chosen from the presets (0, 1, 2; -1 none),
    // kept in a process-wide object of its own: 0 at start and after
    // SingletonRegistry::ResetAll.
    static void SetVideoSourceIndex(int index);
    static int GetVideoSourceIndex();

private:
    friend class cSingleton<cSdiSetStatus>;
    cSdiSetStatus() = default;
    ~cSdiSetStatus() = default;
    cSdiSetStatus(const cSdiSetStatus&) = delete;
    cSdiSetStatus& operator=(const cSdiSetStatus&) = delete;

    int miSelected = 0;
    cTimer mTimer;
    std::unique_ptr<cSdiStatus> mpInput0;
    std::unique_ptr<cSdiStatus> mpInput1;
};

} // namespace cardd
