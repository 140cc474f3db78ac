/*
 * Turns the command line into a CardcastOptions through GLib's parser, which writes into local
 * variables that are copied to the caller's struct only after the whole line has parsed. The
 * record periods are stored as typed; RecordPeriod applies their range afterwards, when the caller
 * asks for it.
 */
#include "CardcastOptions.h"

#include <glib.h>

#include <vector>

namespace cardcast {

bool ParseCardcastOptions(int argc, char** argv, CardcastOptions* options, std::string* error)
{
    gchar* config = nullptr;
    gchar* format = nullptr;
    gchar* device = nullptr;
    // Seeded from the caller's struct, so an omitted option writes back the value it already had,
    // such as -1 for the width.
    gint zmqId = options->zmqId, width = options->width, height = options->height, bitrate = options->bitrate;
    gint mdtimer = 100, ldtimer = 100;
    const GOptionEntry entries[] = {
        {"config", 'c', 0, G_OPTION_ARG_STRING, &config,
         "Server address configuration (default: /data/zorvik/confs/Vardo.ExternalMqConf.json)", nullptr},
        {"zmq_id", 'i', G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_INT, &zmqId, "MQ ID any number greater than 0 (default: 1)",
         nullptr},
        {"video_format", 'f', 0, G_OPTION_ARG_STRING, &format, "Video format for yavta (default: NV12)", nullptr},
        {"video_dev_name", 'd', 0, G_OPTION_ARG_STRING, &device, "Video device name for yavta (default: /dev/video0)",
         nullptr},
        {"width", 'w', 0, G_OPTION_ARG_INT, &width, "Video width (default: 640)", nullptr},
        {"height", 'h', 0, G_OPTION_ARG_INT, &height, "Video height(default: 480)", nullptr},
        {"bitrate", 'b', 0, G_OPTION_ARG_INT, &bitrate, "Video bitrate (default: 512)", nullptr},
        {"mdtimer", 'm', 0, G_OPTION_ARG_INT, &mdtimer, "Meterdata pub timer(default: 100)", nullptr},
        {"ldtimer", 'l', 0, G_OPTION_ARG_INT, &ldtimer, "Meterdata pub timer(default: 100)", nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GOptionContext* context = g_option_context_new("- WebSocket streaming client/publisher");
    g_option_context_add_main_entries(context, entries, nullptr);
    // -h is the height here, as on the card; help stays on --help.
    g_option_context_set_help_enabled(context, TRUE);
    GError* failure = nullptr;
    const gboolean ok = g_option_context_parse(context, &argc, &argv, &failure);
    if (!ok)
        *error = failure != nullptr && failure->message != nullptr ? failure->message : "Unknown error";
    // The message has been copied into *error by now, so the GError can go; after a successful
    // parse this does nothing.
    g_clear_error(&failure);
    g_option_context_free(context);
    if (ok) {
        // Null means the option was absent. configGiven records that apart from the path, because
        // the caller takes a given path as it stands but puts the default one under the run root.
        if (config != nullptr) {
            options->config = config;
            options->configGiven = true;
        }
        if (format != nullptr)
            options->videoFormat = format;
        if (device != nullptr)
            options->videoDevice = device;
        options->zmqId = zmqId;
        options->width = width;
        options->height = height;
        options->bitrate = bitrate;
        options->meterPeriodMs = mdtimer;
        options->loudnessPeriodMs = ldtimer;
    }
    // The strings belong to this function and options holds copies of them; g_free ignores the
    // null of an omitted option.
    g_free(config);
    g_free(format);
    g_free(device);
    return ok;
}

int RecordPeriod(int requested, int current)
{
    // Both ends are included: 100 and 60000 pass, while 99, 60001 or a negative number gives
    // current.
    return requested >= 100 && requested <= 60000 ? requested : current;
}

} // namespace cardcast
