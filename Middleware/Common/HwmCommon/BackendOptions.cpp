/*
 * Turns a back end's command line into a slot, an interface name and calls to the program's own
 * option handlers. AddOption must come before Parse, which builds getopt's letter string from the
 * registered options and sends each argument to ApplySlot, msInterface or the handler Find
 * returns. The first refusal ends the scan with the usage text and status 1, though values applied
 * earlier in the scan stay set.
 */
#include "BackendOptions.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

bool ParseDecimal(const char* text, uint32_t& value)
{
    // strtoul itself would skip leading blanks and accept a sign, so "-1" or " 1" has to be
    // stopped here.
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    // Text too large for strtoul comes back as ULONG_MAX, so this bound refuses overflow too.
    if (*end != '\0' || parsed > 999999999ul)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

cBackendOptions::cBackendOptions(int defaultSlot, SlotRule slotRule) : miSlot(defaultSlot), mSlotRule(slotRule)
{
}

void cBackendOptions::AddOption(char letter, Apply apply)
{
    mOptions.emplace_back(letter, std::move(apply));
}

const cBackendOptions::Apply* cBackendOptions::Find(char letter) const
{
    for (const auto& option : mOptions) {
        if (option.first == letter)
            return &option.second;
    }
    return nullptr;
}

bool cBackendOptions::ApplySlot(const char* argument)
{
    if (mSlotRule == SlotRule::ZeroIfNotNumber) {
        // Taken as unsigned, a negative slot is above 1 too.
        const unsigned long value = std::strtoul(argument, nullptr, 10);
        if (value > 1)
            return false;
        miSlot = static_cast<int>(value);
        return true;
    }
    uint32_t value = 0;
    if (ParseDecimal(argument, value) && value <= 1) {
        miSlot = static_cast<int>(value);
        return true;
    }
    // Reached with miSlot untouched: KeepIfInvalid reports success, so "-s 7" leaves the default
    // slot, while Strict refuses.
    return mSlotRule == SlotRule::KeepIfInvalid;
}

int cBackendOptions::Parse(int argc, char** argv, const char* usageFormat)
{
    std::string letters = "s:i:h";
    for (const auto& option : mOptions) {
        // With an option 'm' the string becomes "s:i:hm:"; the colon makes getopt demand an
        // argument.
        letters += option.first;
        letters += ':';
    }
    optind = 0; // a full new scan, also when a test parses several times
    bool ok = true;
    int opt;
    while (ok && (opt = getopt(argc, argv, letters.c_str())) != -1) {
        if (opt == 's') {
            ok = ApplySlot(optarg);
        } else if (opt == 'i') {
            msInterface = optarg;
        } else if (const Apply* apply = opt != 'h' && opt != '?' && opt != ':' ? Find(static_cast<char>(opt)) : nullptr) {
            ok = (*apply)(optarg);
        } else {
            ok = false;
        }
    }
    if (ok)
        return 0;
    // The usage text is each program's own constant, passed in at run time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::fprintf(stderr, usageFormat, argc > 0 ? argv[0] : "");
#pragma GCC diagnostic pop
    return 1;
}
