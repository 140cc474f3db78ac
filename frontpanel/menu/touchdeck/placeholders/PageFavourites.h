#pragma once
// Placeholder of cPageFavourites, page PAGE_PRESET_FAVOURITES: the signals and slots
// the main window wires; the page itself is still to come.

#include "PlaceholderPage.h"
#include "JsonParseHwmMessages.h"
#include "NamedList.h"

class cZmqQtPublisher;

namespace touchdeck {

class cPageFavourites : public cPlaceholderPage
{
    Q_OBJECT

public:
    explicit cPageFavourites(QWidget* parent = nullptr);
    void InitPublisher(cZmqQtPublisher* pPublisher);

signals:
    void sigSetSourceParamName(const char* pName);

public slots:
    void sltCollectionArrived(const NamedList_s* pRoot);
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);

private:
    cZmqQtPublisher* mpPublisher = nullptr;
};

} // namespace touchdeck
