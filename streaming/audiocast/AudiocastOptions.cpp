/*
 * Turns the command line into AudiocastOptions and derives two settings from it: the record
 * periods and the file name of the status socket. Out-of-range periods fall back to defaults,
 * whereas an unacceptable socket prefix gives an empty name that the caller must check.
 */
#include "AudiocastOptions.h"

#include "MqEndpoint.h"

#include <glib.h>

#include <cstring>

namespace audiocast {

// Parses into locals and copies them out only on success, so a failure sets *error and leaves
// *options unchanged. Options not given keep the values *options came with.
bool ParseAudiocastOptions(int argc, char** argv, AudiocastOptions* options, std::string* error)
{
    gchar* config = nullptr;
    gchar* pubIpc = nullptr;
    // GLib writes a gboolean, which is an int, so it cannot be pointed at the bool member.
    gboolean isWss = options->isWss ? TRUE : FALSE;
    gint streamId = options->streamId, mdataTimer = options->mdataTimer;
    const GOptionEntry entries[] = {
        {"config", 'c', 0, G_OPTION_ARG_STRING, &config,
         "Server address configuration (default: /data/zorvik/confs/Vardo.ExternalMqConf.json)", nullptr},
        {"pub_ipc", 'z', 0, G_OPTION_ARG_STRING, &pubIpc, "Zero MQ pub IPC (default: /run/shm/mq/WebRTCAppPub.ipc)",
         nullptr},
        {"is_wss", 's', 0, G_OPTION_ARG_NONE, &isWss, "Enable wss connection (default: disabled)", nullptr},
        {"stream_id", 'i', G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_INT, &streamId,
         "Stream ID any number greater than 0 (default: 1)", nullptr},
        {"mdata_timer", 't', 0, G_OPTION_ARG_INT, &mdataTimer,
         "Meter data timer in milliseconds than 10ms (default: 100ms)", nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext* context = g_option_context_new("- WebSocket streaming client/publisher");
    g_option_context_add_main_entries(context, entries, nullptr);
    GError* failure = nullptr;
    // argc is this function's copy, so the caller's count stays the same even though GLib removes
    // the parsed options from the argv array.
    const gboolean ok = g_option_context_parse(context, &argc, &argv, &failure);
    if (!ok)
        *error = failure != nullptr && failure->message != nullptr ? failure->message : "Unknown error";
    g_clear_error(&failure);
    g_option_context_free(context);
    if (ok) {
        if (config != nullptr)
            options->config = config;
        if (pubIpc != nullptr)
            options->pubIpc = pubIpc;
        options->isWss = isWss != FALSE;
        options->streamId = streamId;
        options->mdataTimer = mdataTimer;
    }
    // GLib allocated these strings and the options hold their own copies; g_free accepts null for
    // options not given.
    g_free(config);
    g_free(pubIpc);
    return ok;
}

// The two limits differ: 50 sets only the meter period, 200 sets both, and 5 or 70000 leaves both
// at the defaults of RecordPeriods.
RecordPeriods PeriodsOf(int mdataTimer)
{
    RecordPeriods p;
    if (mdataTimer >= 10 && mdataTimer <= 60000)
        p.meterMs = mdataTimer;
    if (mdataTimer >= 100 && mdataTimer <= 60000)
        p.loudnessMs = mdataTimer;
    return p;
}

// Strips the folder from the prefix and adds the number: kMqFolder + "/abc" with stream 1 gives
// "abc1.ipc". A prefix outside that folder, a further slash or a leading dot gives an empty
// string. The name is never empty at the front() test, since it ends in ".ipc".
std::string StatusIpcName(const std::string& prefix, int streamId)
{
    static const std::string kFolder = std::string(kMqFolder) + "/";
    if (prefix.compare(0, kFolder.size(), kFolder) != 0)
        return std::string();
    const std::string name = prefix.substr(kFolder.size()) + std::to_string(streamId) + ".ipc";
    // A plain name: no folder part, nothing that climbs out.
    if (name.find('/') != std::string::npos || name.front() == '.')
        return std::string();
    return name;
}

} // namespace audiocast
