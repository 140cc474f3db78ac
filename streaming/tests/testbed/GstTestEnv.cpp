/*
 * Points GStreamer at the build's simulated elements and plugin registry, both in this process
 * and, as environment entries, in programs launched with them.
 */
#include "GstTestEnv.h"

#include <gst/gst.h>

#include <cstdlib>

#ifndef UNIT_GST_PLUGIN_DIR
#error "UNIT_GST_PLUGIN_DIR names the folder of the simulated elements' plugin"
#endif
#ifndef UNIT_GST_REGISTRY
#error "UNIT_GST_REGISTRY names the build's GStreamer registry file"
#endif

namespace streamtest {

std::string GstPluginPathEntry()
{
    return std::string("GST_PLUGIN_PATH=") + UNIT_GST_PLUGIN_DIR;
}

std::string GstRegistryEntry()
{
    return std::string("GST_REGISTRY=") + UNIT_GST_REGISTRY;
}

void InitGstForTests()
{
    // Both are set before gst_init, which reads them; the 1 overwrites inherited values.
    setenv("GST_PLUGIN_PATH", UNIT_GST_PLUGIN_DIR, 1);
    setenv("GST_REGISTRY", UNIT_GST_REGISTRY, 1);
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

} // namespace streamtest
