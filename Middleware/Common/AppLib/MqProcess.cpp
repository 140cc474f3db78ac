/*
 * Raises the soft open-file limit to the hard one, hands the result to the accept guard and fixes
 * two malloc thresholds, reporting what took effect.
 */
#include "MqProcess.h"

#include "MqAcceptGuard.h"

#include <malloc.h>
#include <sys/resource.h>

namespace {

long AsLong(rlim_t value)
{
    return value == RLIM_INFINITY ? -1 : static_cast<long>(value);
}

} // namespace

MqProcessSettings MqPrepareProcess()
{
    MqProcessSettings settings;
    struct rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        settings.openFilesBefore = AsLong(files.rlim_cur);
        if (files.rlim_cur != files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            (void)setrlimit(RLIMIT_NOFILE, &files);
        }
        // Read back rather than assumed: when setrlimit fails, openFiles still reports the limit
        // in force.
        if (getrlimit(RLIMIT_NOFILE, &files) == 0)
            settings.openFiles = AsLong(files.rlim_cur);
    }
    // After the raise, so the guard gets the final limit, -1 when unlimited.
    settings.firstRefused = MqGuardAccepts(settings.openFiles);
    // A fixed mmap threshold also keeps glibc from raising the trim
    // threshold with it.
    settings.mmapThresholdSet = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMqMmapThreshold)) == 1;
    settings.trimThresholdSet = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kMqTrimThreshold)) == 1;
    return settings;
}
