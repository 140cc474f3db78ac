#pragma once
// Reader of the application server's menu information ("AppMenuInfo"): the
// passcode gate, the passcode and the lock flag of each page of the menu
// tree. It keeps what it read from one message to the next, so a message
// that leaves a key out passes on the value of an earlier one (or the
// initial value).
//
// Hostile documents: the text is parsed without recursion, the page tree is
// walked with a stack of its own (any nesting depth costs heap, not call
// stack), and texts longer than kMaxTextBytes are refused. The passcode and
// the kept text (which carries it) are never printed or logged.

#include "MenuInfo.h"

#include <cstddef>
#include <map>
#include <string>

class cMenuInfoParser
{
public:
    // One page of the tree: its name (as sent) and lock flag.
    struct cPage
    {
        std::string Name;
        bool isLocked = false;
    };

    static constexpr size_t kMaxTextBytes = 64 * 1024;

    // initialPasscode: the passcode before any message names one (the unit's
    // setting, cPasscodeDefaults).
    explicit cMenuInfoParser(std::string initialPasscode);

    // True when the text is one JSON object of at most kMaxTextBytes; then
    // the members below hold the message. A false result changes nothing.
    // "FpLocked", "FpDisabled", "AlwaysAsk" (booleans) and "Passcode" (a
    // string) are taken when present with their type. When "Main" is an
    // object whose "Pages" is an array, the page map is rebuilt: every entry
    // with a string "Name" and a boolean "isLocked" gets the next number,
    // parents before their children ("Pages" arrays nested in entries),
    // depth first; an invalid entry is skipped on its own, its siblings and
    // children are still read. The whole document is kept as compact text.
    [[nodiscard]] bool Parse(const char* text);

    // Zeroes *record and fills it: flags, the passcode's first four
    // characters (never a split UTF-8 character), and one entry per page
    // (names cut to 31 bytes). False, with a console line and the record
    // zero, when there are more than kMenuInfoMaxPages pages.
    [[nodiscard]] bool FillRecord(MenuInfo_s* record) const;

    bool mbFpLocked = false;
    bool mbFpDisabled = true;
    bool mbAlwaysAsk = true;
    std::string msPasscode;
    std::string msLastText; // the last message, compact; empty before one
    std::map<int, cPage> mPages;
    int miPageCount = 0;
};
