/*
 * Points the static logger of seven reader classes at one Logger, which is not owned here and must
 * outlive their use of it.
 */
#include "PanelReaderLoggers.h"

#include "JsonParseAudioSpeakerRoutes.h"
#include "JsonParseChannelGain.h"
#include "JsonParseCodecviewZoom.h"
#include "JsonParseFpMessages.h"

void SharePanelReaderLoggers(Logger* logger)
{
    cJsonParseAudioSpeakerRoutes::mpLogger = logger;
    cJsonParseChannelGain::mpLogger = logger;
    cJsonParseCodecviewZoom::mpLogger = logger;
    cJsonParseFpAppMessages::mpLogger = logger;
    cJsonParseLuClusterSelected::mpLogger = logger;
    cJsonParsePeerChannelSolo::mpLogger = logger;
    cJsonParsePeerClusterSolo::mpLogger = logger;
}
