/*
 * Stores the publisher it is given and notes the call; nothing is published and sigMinimizeApp
 * isn't emitted.
 */
#include "PageAudioMeters.h"

namespace touchdeck {

cPageAudioMeters::cPageAudioMeters(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_AUDIO_METERS, QStringLiteral("cPageAudioMeters"))
{
}

void cPageAudioMeters::InitPublisher(cZmqQtPublisher* pPublisher)
{
    mpPublisher = pPublisher;
    Note("InitPublisher");
}

} // namespace touchdeck
