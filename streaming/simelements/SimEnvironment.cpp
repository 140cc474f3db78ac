/*
 * Cuts the variable's text at blanks and sets each named property the object has, letting
 * GStreamer parse the value to the property's type.
 */
#include "SimEnvironment.h"

#include <gst/gst.h>

#include <cstring>

void sim_apply_environment(GObject* object, const char* variable)
{
    const char* text = g_getenv(variable);
    if (text == nullptr)
        return;
    gchar** pairs = g_strsplit_set(text, " \t", -1);
    for (gchar** p = pairs; *p != nullptr; ++p) {
        // Only the first '=' splits, so a value may contain more; the empty pieces between
        // adjacent blanks have none.
        gchar* eq = strchr(*p, '=');
        if (eq == nullptr)
            continue;
        *eq = '\0';
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(object), *p) != nullptr)
            gst_util_set_object_arg(object, *p, eq + 1);
    }
    g_strfreev(pairs);
}
