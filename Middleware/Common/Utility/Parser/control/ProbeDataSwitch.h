#pragma once
// The application server's probe-data switch: "MXProbeInputDataCmd" to the
// main board's programs, "MXProbeOptInputDataCmd" to the analysis card's
// (MqProbeDataSwitch.h). Its document is not read as JSON: the switch is on
// when the text holds "true" anywhere ({"Enable":true}, a bare true, a
// "true" inside a string), and off for any other text, a malformed one
// included. A message without a text decides nothing; what a program does
// then is its own rule.

#include <optional>
#include <string>

class cProbeDataSwitch
{
public:
    // The switch's new state; nothing for a missing (null) text.
    static std::optional<bool> Read(const char* text);
    // The document that sets the switch, as the application server writes
    // it: {"Enable":true} or {"Enable":false}.
    static std::string Document(bool on);
};
