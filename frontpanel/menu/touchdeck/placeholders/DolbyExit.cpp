/*
 * Reports each call to Note by name and keeps the two publishers it is handed; nothing here
 * publishes through them or emits the video input signal.
 */
#include "DolbyExit.h"

namespace touchdeck {

cDolbyExit::cDolbyExit(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_DOLBY_PROGRAMS, QStringLiteral("cDolbyExit"))
{
}

void cDolbyExit::InitAppMsgsPublisher(cZmqQtPublisher* pPublisher)
{
    // Only the pointer is stored; this class never deletes it.
    mpAppMsgs = pPublisher;
    Note("InitAppMsgsPublisher");
}

void cDolbyExit::InitDolbyControlPublisher(cZmqQtPublisher* pPublisher)
{
    mpDolbyControl = pPublisher;
    Note("InitDolbyControlPublisher");
}

void cDolbyExit::sltPresetRecalled(const PresetRecall_s* pRecall)
{
    Note("sltPresetRecalled");
    (void)pRecall;
}

void cDolbyExit::sltSourceSelected(const PresetRecall_s* pRecall)
{
    Note("sltSourceSelected");
    (void)pRecall;
}

void cDolbyExit::sltSetDecoderData(DecoderStatus_t* pStatus)
{
    // A null status is still noted, with an empty detail.
    Note("sltSetDecoderData", pStatus != nullptr ? QString::fromLatin1(pStatus->Codec) : QString());
}

} // namespace touchdeck
