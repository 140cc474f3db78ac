#pragma once
// GStreamer for the streaming tests: the simulated boards' plugin on the
// plugin path and a registry of the build's own (never the user's), set in
// this process's environment so that programs the test starts inherit them.
// Call before any thread starts and before gst_init.

#include <string>

namespace streamtest {

// Sets GST_PLUGIN_PATH and GST_REGISTRY, then initialises GStreamer once.
void InitGstForTests();

// The environment entries ("NAME=value") the programs under test need.
std::string GstPluginPathEntry();
std::string GstRegistryEntry();

} // namespace streamtest
