#pragma once
// One SDI input of the card as the main board hears of it: its status word
// (read while the main board reports the SDI lock, else 0), decoded, and
// the "MXOptSDIStatus" message for the main-board hardware manager.

#include "cardservice/SdiStatusParser.h"
#include "SettingsTypes.h"

#include <cstddef>
#include <cstdint>

namespace cardd {

class cFpgaSdi;

class cSdiStatus : public cSdiStatusParser
{
public:
    static constexpr size_t kMessageSize = 128;

    cSdiStatus(int input, int slot, int cage, SysIOConnectorType_e connector, bool supports12G);

    // The last raw status word.
    uint64_t Encode() override { return mllLastWord; }

    // Reads and decodes the input; true when its status word or (12G) its
    // second word changed. A change prints the decode.
    bool Update();
    // "MXOptSDIStatus" on the publisher's states socket; true when sent.
    bool Publish();
    // The message text (at most 127 characters); false when it does not fit.
    [[nodiscard]] bool FormatMessage(char (&text)[kMessageSize]) const;

    int GetInput() const { return miInput; }

private:
    cFpgaSdi* mpFpgaSdi; // the SDI window's registers, made with the first input
    int miInput;
    int miSlot;
    int miCage;
    SysIOConnectorType_e mConnector;
    uint64_t mllLastWord = 0;
    uint64_t mllLastWord2 = 0;
};

} // namespace cardd
