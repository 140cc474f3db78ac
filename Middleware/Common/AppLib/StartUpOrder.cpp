/*
 * Runs start-up steps in list order and reports whether all succeeded.
 */
#include "StartUpOrder.h"

bool MakeInOrder(const std::vector<StartUpStep>& steps)
{
    bool all = true;
    // make() stands left of &&, so an earlier failure skips no later step.
    for (const StartUpStep& step : steps)
        all = step.make() && all;
    return all;
}
