#pragma once
// The loudness transport: Play (id 0), Pause (1), Stop (2) and Reset (3)
// image buttons in an exclusive group. Play, Pause and Stop are checkable
// (at most one checked); Reset is never checked. buttonClicked(id) tells the
// operator's press; the Set operations change no state by signal.

#include <QWidget>

#include <array>

class QButtonGroup;
class QPushButton;

namespace touchdeck {

class LoudControls : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPlay = 0;
    static constexpr int kPause = 1;
    static constexpr int kStop = 2;
    static constexpr int kReset = 3;
    static constexpr int kButtons = 4;

    explicit LoudControls(QWidget* parent = nullptr);

    // Ids outside 0..3 are ignored; Reset cannot be checked.
    void SetButtonChecked(bool checked, int id);
    void SetButtonDisabled(bool disabled, int id);

    QPushButton* Button(int id) const;

signals:
    void buttonClicked(int id);

private:
    QButtonGroup* mpGroup = nullptr;
    std::array<QPushButton*, kButtons> mButtons{};
};

} // namespace touchdeck
