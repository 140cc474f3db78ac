#pragma once
// Profile texts for the simulated boards of the tests: the healthy default
// main board with a test's changes made in its JSON. Every function takes and
// gives a whole profile text; a change naming no device leaves it as it was.

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

// The default main-board profile with the EEPROM's "identity" replaced by the
// given JSON object, or removed (a blank EEPROM) when it is empty, and the
// logic's registers preset ({"48": "0x00200001"}).
std::string MainProfile(const std::string& identityJson, const std::string& registersJson = "{}");
// The profile with the "config" of the device at node and address (-1: a
// device node of its own) replaced.
std::string WithDeviceConfig(const std::string& profile, const std::string& node, int64_t address,
                             const std::string& configJson);
// The profile with the devices of a JSON array text added.
std::string WithDevices(const std::string& profile, const std::string& devicesJson);
// The profile with the GPIO lines' outside levels set ({875: 1, ...}).
std::string WithGpioInputs(const std::string& profile, const std::map<int, int>& levels);

} // namespace testsupport
