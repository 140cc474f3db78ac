#pragma once
// The unit's built-in passcodes, kept as a setting: the passcode the gate
// page holds until menu information brings one, and the passcode the
// menu-information reader starts with. They are read from one small JSON
// file under the run root,
//
//     /data/zorvik/confs/Touchdeck.Passcodes.json
//     {"GatePasscode":"907381","MenuInfoPasscode":"4826"}
//
// which the program writes with these defaults (mode 0600) when it is
// missing. The file is used only when it is a regular file of the
// program's user that nobody else can read or write (a FIFO, a device or a
// link under its name is refused without waiting: SettingFile.h);
// otherwise, and for every value that is not a text of digits of the
// allowed length, the default applies and a warning is logged. No passcode
// is ever printed or logged.

#include "LogSite.h"

#include <string>

struct PasscodeDefaults_t
{
    std::string gate;     // 1..kMaxGateDigits digits
    std::string menuInfo; // 1..kMaxMenuInfoDigits digits
};

class cPasscodeDefaults : public cLogSite<cPasscodeDefaults>
{
public:
    static constexpr const char* kFile = "/data/zorvik/confs/Touchdeck.Passcodes.json";
    static constexpr const char* kGateDefault = "907381";
    static constexpr const char* kMenuInfoDefault = "4826";
    static constexpr size_t kMaxGateDigits = 8;
    static constexpr size_t kMaxMenuInfoDigits = 4;
    static constexpr size_t kMaxFileBytes = 4096;

    // The values of kFile under the run root (created when missing).
    static PasscodeDefaults_t Load();
    // The same for a given path (tests).
    static PasscodeDefaults_t Load(const std::string& path);
    static PasscodeDefaults_t BuiltIn();
};
