#pragma once
// The option card in the main board's slot. The card names its type on three
// GPIO lines (read once, when the singleton is created); the type decides
// which further hardware exists and how it is set up:
//   0 audio-over-IP, 1 SFP (SDI cages with GS12150 reclockers), 2 analogue
//   (PCM1690 DAC and an ADC), 4 audio-over-IP with analogue jack,
//   5 analysis card, 3/6 none of these, 7 the lines could not be read.
// Reset and power-down lines on the main board's expander (0x21, bus 1).
// Process-wide singleton; the service's thread only.
// Results: 0 on success, 1 on failure.

#include "LogSite.h"

#include <memory>
#include <vector>

class cGpio;
template <class T> class cSingleton;

// A connector/input pair the card offers: SysIOConnectorType_e and
// SysInputType_e values.
struct OptionCardPair_s {
    int connectorType;
    int inputType;
    bool operator==(const OptionCardPair_s& o) const
    {
        return connectorType == o.connectorType && inputType == o.inputType;
    }
};

class cOptionCard
{
public:
    static constexpr int kAoipCard = 0;
    static constexpr int kSfpCard = 1;
    static constexpr int kAnalogCard = 2;
    static constexpr int kAoipJackCard = 4;
    static constexpr int kAnalysisCard = 5;
    static constexpr int kUnreadable = 7;

    // Creates the singleton on first use (the type is read then); null when
    // creation failed.
    static cOptionCard* GetInstance();
    static cOptionCard* Existing();
    static void DeleteInstance();
    // Whether the fitted card is the analysis card (makes the singleton, as
    // GetInstance does; false when it cannot be made).
    static bool AnalysisCardFitted();
    ~cOptionCard();
    cOptionCard(const cOptionCard&) = delete;
    cOptionCard& operator=(const cOptionCard&) = delete;

    // Reads the three identity lines: Id0 | Id1 << 1 | Id2 << 2, or 7 when
    // any line cannot be read.
    int ReadOptionCardIdFromGpio();
    int GetCardType() const { return miCardType; }
    // The type's connector/input pairs (empty for types without any).
    const std::vector<OptionCardPair_s>& GetCardInfoPairs() const;
    static const std::vector<OptionCardPair_s>& PairsOfType(int type);

    // Analogue card: the DAC's and ADC's set-up; other types 0.
    [[nodiscard]] int InitAnalogCard();
    // SFP card: the reclockers, the I2C multiplexer and the transmitters
    // (cOptSfp::Init); other types 0.
    [[nodiscard]] int InitSfpCard();
    // Reset line low then high, then power-down line low then high; every
    // step is taken even when one fails.
    [[nodiscard]] int PulseLines();
    // Both lines low.
    [[nodiscard]] int HoldLines();
    // Both lines high, then the type's set-up.
    [[nodiscard]] int ReleaseAndInit();

    SITE_LOG_MEMBERS

private:
    friend class cSingleton<cOptionCard>;
    cOptionCard();

    std::unique_ptr<cGpio> mpResetLine;
    std::unique_ptr<cGpio> mpPowerDownLine;
    int miCardType = kUnreadable;
};
