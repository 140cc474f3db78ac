/*
 * Keeps the publisher and notes arriving collections and knob turns; the collection isn't read, so
 * no favourites are held here.
 */
#include "PageFavourites.h"

namespace touchdeck {

cPageFavourites::cPageFavourites(QWidget* parent)
    : cPlaceholderPage(parent, PAGE_PRESET_FAVOURITES, QStringLiteral("cPageFavourites"))
{
}

void cPageFavourites::InitPublisher(cZmqQtPublisher* pPublisher)
{
    mpPublisher = pPublisher;
    Note("InitPublisher");
}

void cPageFavourites::sltCollectionArrived(const NamedList_s* pRoot)
{
    Note("sltCollectionArrived");
    (void)pRoot;
}

void cPageFavourites::sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent)
{
    // Null events are noted too, with an empty detail.
    Note("sltLeftBottomRotEncEvt", pRoEvent != nullptr ? QString::number(pRoEvent->CountChange) : QString());
}

} // namespace touchdeck
