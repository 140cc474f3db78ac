#pragma once
// A framed box for one loudness figure: a title, a divider line, the value
// and its unit. Every event the box receives is also announced through
// sigWidgetEvent (a direct connection: the event lives only during the call).

#include <QColor>
#include <QFrame>
#include <QLine>
#include <QPoint>
#include <QSize>
#include <QString>

class QLabel;

class cLoudnessDisplayWidget : public QFrame
{
    Q_OBJECT

public:
    cLoudnessDisplayWidget(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
                           QWidget* parent = nullptr);

    void SetValues(const QString& title, const QString& value, const QString& unit);
    void SetLoudnessValue(const QString& value);
    // The title text, then its font shrunk to fit (never grown back).
    void SetTitle(const QString& title);
    // Point size for the title; 0 means the size at which the text fits.
    void SetTitleFont(const QString& text, int points);
    // The point size at which the text fits the title, from its current font.
    int GetFontSize(const QString& text) const;
    void SetLineColor(const QColor& colour);

    const QLabel* TitleLabel() const { return mpTitle; }
    const QLabel* ValueLabel() const { return mpValue; }
    const QLabel* UnitLabel() const { return mpUnit; }

signals:
    void sigWidgetEvent(QEvent* e);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* e) override;

private:
    QLabel* mpTitle = nullptr;
    QLabel* mpValue = nullptr;
    QLabel* mpUnit = nullptr;
    QLine mDivider;
    QColor mLineColour = Qt::blue;
    int miBorderMargin = 2;
    int miSpacing = 4;
};
