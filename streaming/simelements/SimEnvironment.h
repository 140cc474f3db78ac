#pragma once
// Property defaults of a simulated element from an environment variable:
// "name=value" pairs separated by blanks, e.g. "amplitudes=0.5,0.25
// burst-period=1000", so that a test or the demo sets up an element it does
// not create itself. Names the element does not have are passed by.

#include <glib-object.h>

G_BEGIN_DECLS

void sim_apply_environment(GObject* object, const char* variable);

G_END_DECLS
