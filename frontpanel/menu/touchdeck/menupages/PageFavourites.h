#pragma once
// The "Preset Favorites" page (page 4): the favourite presets (the single
// group of the favourites tree), 8 to a page; a touched favourite is
// recalled at once ("FpPresetRecall"). In knob mode "Preset Favorites" the
// knob steps round the favourites, shows "FAV : <preset>" on the meter
// displays and recalls the favourite once the knob has rested for 700 ms.
// The tree is a copy of the one the shell hands over. GUI thread only.

#include "PresetTreePage.h"

#include "JsonParseHwmMessages.h"

namespace touchdeck {

class cPageFavourites : public cPresetTreePage
{
    Q_OBJECT

public:
    explicit cPageFavourites(QWidget* parent = nullptr);

signals:
    // After each recall; nothing in the program listens.
    void sigPresetRecalled(bool recalled);

public slots:
    void sltLeftBottomRotEncEvt(RotaryEncEvent_t* pRoEvent);
    void sltCollectionArrived(const NamedList_s* pRoot);
    void sltSwitchMode(int m);

protected:
    QStringList CurrentNames() const override;
    void NameSelected(int button) override;
    void Settled() override;
    void PageChanged() override;

private:
    void UpdateBar();
    bool KnobUsable();
};

} // namespace touchdeck
