#pragma once
// A small Dolby summary panel: "Metadata", the frame rate, "Atmos Present"
// and a program button, framed in yellow. No page of this program places it.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

class cDolbyMetaDataWidget : public QWidget
{
    Q_OBJECT

public:
    cDolbyMetaDataWidget(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
                         QWidget* parent = nullptr);

    void SetValues(const QString& a, const QString& b, const QString& c);
    void SetProgramValue(const QString& text);
    // The given point size, or for size 0 the largest size, from the widget's
    // current one down to 1 point, at which the text laid out left-aligned
    // and word-wrapped fits the widget.
    static void SetWidgetFont(QWidget* widget, const QString& text, int size);

    QLabel* Label(int i) const { return mpLabels[i]; }
    QPushButton* ProgramButton() const { return mpProgram; }

private:
    QLabel* mpLabels[3] = {};
    QPushButton* mpProgram = nullptr;
};
