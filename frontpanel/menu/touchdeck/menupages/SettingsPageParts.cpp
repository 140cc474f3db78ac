/*
 * Creates the recurring widgets of settings pages and hands back pointers for the caller to place
 * and fill. One function lays a title row over an empty grid; the others make a caption, a header
 * button and a picker, with styles looked up by name. Apart from the title, no widget is added to
 * a layout here, so the caller does that.
 */
#include "SettingsPageParts.h"

#include "style/ButtonStyle.h"
#include "widgets/ButtonMain.h"
#include "widgets/LabelMenu.h"
#include "widgets/LabelStyled.h"
#include "widgets/TextSlider.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace touchdeck {

SettingsColumn_s BuildSettingsColumn(QWidget* page, const QString& title)
{
    SettingsColumn_s parts;
    parts.column = new QVBoxLayout(page);
    parts.column->setContentsMargins(6, 5, 6, 5);
    // The page keeps the screen's size: the page stack grows to its largest
    // page, and a layout asking for more would push every page off the panel.
    parts.column->setSizeConstraint(QLayout::SetNoConstraint);
    // The constraint above lifts the minimum size the layout would impose; Ignored also stops the
    // page's size hint from counting in the layout around it.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    parts.header = new QHBoxLayout();
    parts.title = new cLabelMenu(page);
    parts.title->setText(title);
    parts.header->addWidget(parts.title);
    parts.column->addLayout(parts.header);
    parts.grid = new QGridLayout();
    parts.column->addLayout(parts.grid);
    return parts;
}

cLabelStyled* SkyCaption(QWidget* parent, const QString& text, int minimumHeight, int pixelSize, bool centred)
{
    auto* label = new cLabelStyled(parent);
    label->setText(text);
    label->setStyleSheet(cButtonStyle::Get(QStringLiteral("BlueSky")));
    label->setMinimumHeight(minimumHeight);
    label->AdjustFont(pixelSize, FONT_STYLE_UPRIGHT);
    if (centred)
        label->setAlignment(Qt::AlignCenter);
    return label;
}

cButtonMain* HeaderButton(QWidget* parent, const QString& text, const char* style, int fontSize)
{
    auto* button = new cButtonMain(parent);
    button->setText(text);
    // Without a style name there is no lookup, and the button keeps the look it was constructed
    // with.
    if (style != nullptr)
        button->setStyleSheet(cButtonStyle::Get(QString::fromLatin1(style)));
    if (fontSize > 0)
        button->AdjustFontSize(fontSize);
    return button;
}

TextSlider* MakePicker(QWidget* parent, const QSize& size, const QMap<int, QString>& items, const char* labelStyle,
                       const char* arrowStyle, int textSize)
{
    auto* picker = new TextSlider(QPoint(0, 0), size, QColor(Qt::black), true, parent);
    picker->SetData(items);
    picker->SetStyleSheetLabel(cButtonStyle::Get(QString::fromLatin1(labelStyle)));
    picker->SetStyleSheetArrows(cButtonStyle::Get(QString::fromLatin1(arrowStyle)));
    // At 0 or below the picker keeps its own text size.
    if (textSize > 0)
        picker->SetSliderTextFontSize(textSize);
    return picker;
}

} // namespace touchdeck
