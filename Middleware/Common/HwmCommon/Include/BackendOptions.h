#pragma once
// The command line every back-end program shares: -s <slot> (0 main board,
// 1 option card), -i <interface> (default "lo"), -h, and the program's own
// options, each taking an argument. Parse prints the program's usage text to
// standard error and returns 1 for -h, an unknown option, a missing
// argument, or an argument an option refuses; otherwise 0.

#include <functional>
#include <string>
#include <vector>

// How -s reads its argument.
enum class SlotRule {
    Strict,          // decimal 0 or 1; anything else is a usage error
    ZeroIfNotNumber, // base-10 conversion (text that is no number reads 0); above 1 is a usage error
    KeepIfInvalid,   // decimal 0 or 1; anything else is ignored
};

// A decimal number of at most 9 digits and nothing else: true with value
// set; false (value unchanged) otherwise.
bool ParseDecimal(const char* text, uint32_t& value);

class cBackendOptions
{
public:
    // Applies an option's argument; false refuses it (usage, status 1).
    using Apply = std::function<bool(const char* argument)>;

    cBackendOptions(int defaultSlot, SlotRule slotRule);

    // A program's own option letter (not s, i or h).
    void AddOption(char letter, Apply apply);

    // usageFormat holds one %s for the program name (argv[0]).
    [[nodiscard]] int Parse(int argc, char** argv, const char* usageFormat);

    int Slot() const { return miSlot; }
    const std::string& Interface() const { return msInterface; }

private:
    bool ApplySlot(const char* argument);
    const Apply* Find(char letter) const;

    int miSlot;
    SlotRule mSlotRule;
    std::string msInterface = "lo";
    std::vector<std::pair<char, Apply>> mOptions;
};
