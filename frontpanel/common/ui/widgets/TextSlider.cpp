/*
 * Lays out a label and its arrow buttons by fixed shares of the given width and steps an index
 * through a map of texts. An arrow slot moves the index and wraps it at the ends; ShowAndEmit then
 * shows the item through ShowIndex, which keeps it in msText, and emits the signal. SetData and
 * SetIndexValue also go through ShowIndex but emit nothing. A change of font, style or geometry
 * ends in Refit, which starts from msText because the label's own text may be cut short.
 */
#include "widgets/TextSlider.h"

#include "FpConnect.h"
#include "style/ButtonStyle.h"
#include "FpConsole.h"
#include "widgets/FontFit.h"
#include "widgets/PanelSetup.h"
#include "widgets/TextFit.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

TextSlider::TextSlider(const QPoint& position, const QSize& size, const QColor& background, bool autoFill,
                       QWidget* parent)
    : QWidget(parent)
    , mSize(size)
{
    SetUpPanel(this, position, size, background, autoFill);
    const int w = size.width();
    const int h = size.height();
    // Both shares are cut to whole pixels, so some columns at the right can stay free: a width of
    // 99 gives 19 + 59 + 19 = 97.
    const int a = int(0.2 * w);
    const int b = int(0.6 * w);

    // The label comes before the arrows because MakeArrow reads its font.
    mpLabel = new QLabel(this);
    mpLabel->setTextFormat(Qt::PlainText);
    mpLabel->setGeometry(a, 0, b, h);
    QFont labelFont = mpLabel->font();
    labelFont.setPointSize(16);
    mpLabel->setFont(labelFont);
    mpLabel->setAlignment(Qt::AlignCenter);

    mpLeft = MakeArrow("<");
    mpLeft->setGeometry(0, 0, a, h);
    mpRight = MakeArrow(">");
    mpRight->setGeometry(a + b, 0, a, h);
    Refit();
    bool connected = true;
    FpConnect(connected, mpLeft, &QPushButton::clicked, this, &TextSlider::sltLeftBtnClicked);
    FpConnect(connected, mpRight, &QPushButton::clicked, this, &TextSlider::sltRightBtnClicked);
    if (!connected)
        FpZevError("Sig/slot connections in Text Slider Widget.\n");
}

QPushButton* TextSlider::MakeArrow(const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    QFont font = mpLabel->font();
    // Size and weight are replaced, so a size the label was fitted to does not carry over to the
    // arrow.
    font.setPointSize(18);
    font.setWeight(75);
    button->setFont(font);
    return button;
}

void TextSlider::AddExtraScrollBtns(int step)
{
    miStep = step;
    // A later call makes no second pair of buttons; it changes the step and repeats the layout.
    if (mpLeftExtra == nullptr) {
        mpLeftExtra = MakeArrow("<<");
        mpRightExtra = MakeArrow(">>");
        bool connected = true;
        FpConnect(connected, mpLeftExtra, &QPushButton::clicked, this, &TextSlider::sltLeftExtraBtnClicked);
        FpConnect(connected, mpRightExtra, &QPushButton::clicked, this, &TextSlider::sltRightExtraBtnClicked);
        if (!connected)
            FpZevError("Sig/slot connections in Text Slider Widget.\n");
    }
    const int w = mSize.width();
    const int h = mSize.height();
    const int f = int(0.15 * w);
    const int g = int(0.4 * w);
    mpLeftExtra->setGeometry(0, 0, f, h);
    mpLeft->setGeometry(f, 0, f, h);
    mpLabel->setGeometry(2 * f, 0, g, h);
    mpRight->setGeometry(2 * f + g, 0, f, h);
    mpRightExtra->setGeometry(3 * f + g, 0, f, h);
    Refit();
}

int TextSlider::SetData(const QMap<int, QString>& items)
{
    miIndex = 0;
    mItems = items;
    if (mItems.isEmpty())
        return -1;
    ShowIndex(0);
    return 0;
}

int TextSlider::SetIndexValue(int index)
{
    if (index < 0 || index >= mItems.size())
        return -1;
    miIndex = index;
    ShowIndex(index);
    return 0;
}

QString TextSlider::Text() const
{
    return msText;
}

void TextSlider::ShowIndex(int index)
{
    // An index without an item shows an empty text (and gets that item).
    msText = mItems[index];
    ShowFitted(mpLabel, msText);
}

void TextSlider::Refit()
{
    ShowFitted(mpLabel, msText);
    const struct
    {
        QPushButton* button;
        const char* text;
    } arrows[] = {{mpLeft, "<"}, {mpRight, ">"}, {mpLeftExtra, "<<"}, {mpRightExtra, ">>"}};
    for (const auto& arrow : arrows)
        if (arrow.button != nullptr)
            ShowFitted(arrow.button, QString::fromLatin1(arrow.text));
}

void TextSlider::ShowAndEmit()
{
    // Without items the last text stays and is emitted; a lookup would insert an empty item in the
    // map.
    if (!mItems.isEmpty())
        ShowIndex(miIndex);
    emit sigButtonClicked(miIndex, msText);
}

void TextSlider::sltRightBtnClicked()
{
    if (++miIndex >= mItems.size())
        miIndex = 0;
    ShowAndEmit();
}

void TextSlider::sltLeftBtnClicked()
{
    if (--miIndex < 0)
        miIndex = mItems.size() - 1;
    ShowAndEmit();
}

void TextSlider::sltRightExtraBtnClicked()
{
    miIndex += miStep;
    // A step past the end lands on the first item and drops the remainder: index 8 of 10 with a
    // step of 5 gives 13, so 0 and not 3.
    if (miIndex >= mItems.size())
        miIndex = 0;
    ShowAndEmit();
}

void TextSlider::sltLeftExtraBtnClicked()
{
    miIndex -= miStep;
    if (miIndex < 0)
        miIndex = mItems.size() - 1;
    ShowAndEmit();
}

void TextSlider::SetSliderTextFontSize(int points)
{
    SetReadablePoints(mpLabel, points);
    Refit();
}

void TextSlider::SetStyleSheetLabel(const QString& sheet)
{
    // Kept so that changeEvent can put it back when the slider is enabled again.
    mLabelSheet = sheet;
    mpLabel->setStyleSheet(sheet);
    Refit();
}

void TextSlider::SetStyleSheetArrows(const QString& sheet)
{
    mpLeft->setStyleSheet(sheet);
    mpRight->setStyleSheet(sheet);
    Refit();
}

void TextSlider::SetStyleSheetExtraArrows(const QString& sheet)
{
    // The sheet is not stored, so a call before AddExtraScrollBtns does nothing for buttons made
    // later.
    if (mpLeftExtra == nullptr)
        return;
    mpLeftExtra->setStyleSheet(sheet);
    mpRightExtra->setStyleSheet(sheet);
    Refit();
}

void TextSlider::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Qt does not enable an explicitly disabled child along with its parent, so this call is
    // needed in both directions.
    mpLabel->setEnabled(isEnabled());
    mpLabel->setStyleSheet(isEnabled() ? mLabelSheet : cButtonStyle::Get(QStringLiteral("LightGrayBlack")));
    Refit();
}
