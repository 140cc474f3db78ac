#pragma once
// The four SDI inputs' status objects, and which of them the analysis option
// card feeds (input 3, whose status then comes from the card's messages).
// Process-wide singleton; reactor thread only.

#include "LogSite.h"

#include <memory>

template <class T> class cSingleton;

namespace rackd {

class cSdiStatus;

class cSdiSetStatus
{
public:
    static constexpr int kInputs = 4;

    static cSdiSetStatus* GetInstance();
    static cSdiSetStatus* Existing();
    static void DeleteInstance();
    ~cSdiSetStatus();
    cSdiSetStatus(const cSdiSetStatus&) = delete;
    cSdiSetStatus& operator=(const cSdiSetStatus&) = delete;

    // Creates each missing input with its identity (slot, cage, connector):
    // 0 (slot, 1, BNC), 1 (slot, 2, BNC), 2 (slot, 1, SFP), 3 (slot, 2, SFP).
    void Init(int slot);
    // Switches an option-card-fed input over once the analysis card is seen.
    void CheckOptionCard();
    // "MXOptSDIStatus": the input with that identity (searched from 3 down)
    // takes the word (its 32 bits, carried in an int); no match, no change.
    void SetOptionCardStatus(int slot, int cage, int connector, int word);
    // Refreshes input (0-3) and returns it; null above 3 or when missing.
    cSdiStatus* GetStatus(int input);

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cSdiSetStatus>;
    cSdiSetStatus();

    std::unique_ptr<cSdiStatus> mpStatus[kInputs];
    bool mbOptionCardFed[kInputs] = {};
};

} // namespace rackd
