#include "widgets/TextFit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPaintDevice>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// What the rule keeps on the widget between two texts.
constexpr char kDesignFont[] = "fpFitDesignFont";
constexpr char kDesignWrap[] = "fpFitDesignWrap";
constexpr char kShownFont[] = "fpFitShownFont";
constexpr char kKeptText[] = "fpFitKeptText";
constexpr char kKeeping[] = "fpFitKeeping";
constexpr char kWholeText[] = "fpFitWholeText";

constexpr int kTall = 1 << 16;

struct Design
{
    QFont font;
    bool wrap = false;
    int pixels = 0; // the designed size
    int floor = 0;  // the smallest size the rule takes
};

// The same type: family, size in pixels, weight and slant (a style sheet's
// polish hands the widget an equal font that does not compare equal).
bool SameType(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && QFontInfo(a).pixelSize() == QFontInfo(b).pixelSize() &&
           a.weight() == b.weight() && a.italic() == b.italic();
}

// Whether the widget still shows the font the rule gave it last (else the
// page has set another since).
bool ShowsRuleFont(const QWidget* widget)
{
    const QVariant shown = widget->property(kShownFont);
    return shown.isValid() && SameType(shown.value<QFont>(), widget->font());
}

// The design as last taken (the widget's own font and wrap when none was).
Design KeptDesign(const QWidget* widget, bool wrap)
{
    Design d;
    const bool kept = ShowsRuleFont(widget) && widget->property(kDesignFont).isValid();
    d.font = kept ? widget->property(kDesignFont).value<QFont>() : widget->font();
    d.wrap = kept ? widget->property(kDesignWrap).toBool() : wrap;
    d.pixels = QFontInfo(d.font).pixelSize();
    d.floor = std::min(kReadablePixels, d.pixels);
    return d;
}

// The font the page designed: the widget's, unless the widget still shows
// the font the rule gave it last.
Design DesignOf(QWidget* widget, bool wrap)
{
    widget->ensurePolished();
    if (!ShowsRuleFont(widget)) {
        widget->setProperty(kDesignFont, widget->font());
        widget->setProperty(kDesignWrap, wrap);
    }
    return KeptDesign(widget, wrap);
}

QFont At(const Design& d, int pixels)
{
    if (pixels == d.pixels)
        return d.font;
    QFont font = d.font;
    font.setPixelSize(pixels);
    return font;
}

void ShowFont(QWidget* widget, const QFont& font)
{
    widget->setFont(font);
    widget->setProperty(kShownFont, widget->font());
}

// Whether the text fits the box as Qt lays out a widget's text (wrapped at
// the width when the flags say so), judged by its lines. A single line is
// judged by its letters: centred in the box they may use the room its line
// leaves above and below them (20-pixel capitals fit a 20-pixel box their
// 24-pixel line does not), and they may reach past its advance (an
// italic's lean), which counts on both sides.
bool Fits(const QString& text, const QFont& font, const QSize& box, int flags)
{
    const QFontMetrics metrics(font);
    if ((flags & Qt::TextWordWrap) || text.contains(QLatin1Char('\n'))) {
        const QSize needed =
            metrics.boundingRect(QRect(0, 0, box.width(), kTall), Qt::AlignLeft | Qt::AlignTop | flags, text).size();
        return needed.width() <= box.width() && needed.height() <= box.height();
    }
    const QRect ink = metrics.tightBoundingRect(text);
    const int advance = metrics.horizontalAdvance(text);
    const int reach = std::max(0, ink.right() + 1 - advance) + std::max(0, -ink.left());
    const int baseline = (box.height() - metrics.height()) / 2 + metrics.ascent();
    return advance + 2 * reach <= box.width() && baseline + ink.top() >= 0 && baseline + ink.bottom() < box.height();
}

// The largest size from the design down to the floor at which the text
// fits; 0 when it fits at none.
int Largest(const QString& text, const Design& d, const QSize& box, int flags)
{
    for (int pixels = d.pixels; pixels >= d.floor; --pixels)
        if (Fits(text, At(d, pixels), box, flags))
            return pixels;
    return 0;
}

// The lines the text takes wrapped at word boundaries at the width (its own
// line breaks kept).
QStringList Lines(const QString& text, const QFont& font, int width)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << shown.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines;
}

// What of the wrapped text the box holds: the lines that fit, the last of
// them carrying on with the rest of the text cut with an ellipsis (and any
// word too long for a line cut the same way).
QString Elided(const QString& text, const QFont& font, const QSize& box)
{
    const QFontMetrics metrics(font);
    const QStringList lines = Lines(text, font, box.width());
    // n lines take n heights and n - 1 leadings.
    const int room = std::max(1, (box.height() + metrics.leading()) / std::max(1, metrics.lineSpacing()));
    QStringList kept;
    for (int i = 0; i < lines.size() && i < room; ++i) {
        const bool last = i == room - 1 && lines.size() > room;
        const QString line = last ? lines.mid(i).join(QLatin1Char(' ')) : lines.at(i);
        kept << metrics.elidedText(line, Qt::ElideRight, box.width());
    }
    return kept.join(QLatin1Char('\n'));
}

struct Fitted
{
    int pixels;
    bool wrap;
    QString text;
};

Fitted Fit(const QString& text, const Design& d, const QSize& box, int flags)
{
    if (const int pixels = Largest(text, d, box, flags | (d.wrap ? Qt::TextWordWrap : 0)))
        return {pixels, d.wrap, text};
    if (!d.wrap)
        if (const int pixels = Largest(text, d, box, flags | Qt::TextWordWrap))
            return {pixels, true, text};
    return {d.floor, true, Elided(text, At(d, d.floor), box)};
}

// Where the button's style draws its text: its label's box less the icon
// beside the text.
QSize ButtonBox(const QAbstractButton* button)
{
    QSize box = ButtonLabelBox(button).size();
    if (!button->icon().isNull())
        box.rwidth() -= button->iconSize().width() + 4;
    return box;
}

// Whether the label's rich text fits a label of `size`: no taller than it
// at its width, and no word wider.
bool RichFits(const QLabel* label, const QSize& size)
{
    return label->heightForWidth(size.width()) <= size.height() && label->minimumSizeHint().width() <= size.width();
}

// One run of characters of one format in a rich text, with its size.
struct Run
{
    int start;
    int length;
    QTextCharFormat format;
    int pixels;
};

std::vector<Run> RunsOf(const QTextDocument& document)
{
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QFont font = fragment.charFormat().font().resolve(document.defaultFont());
            runs.push_back({fragment.position(), fragment.length(), fragment.charFormat(), QFontInfo(font).pixelSize()});
        }
    return runs;
}

// How wide the word (the run between two line-break opportunities) at
// `start` in the block is set at the floor, in the type it begins in.
int FloorWidth(const QTextBlock& block, int start, int length)
{
    QFont font = block.document()->defaultFont();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && fragment.position() + fragment.length() > block.position() + start) {
            font = fragment.charFormat().font().resolve(font);
            break;
        }
    }
    font.setPixelSize(std::min(kReadablePixels, QFontInfo(font).pixelSize()));
    return QFontMetrics(font).horizontalAdvance(block.text().mid(start, length).trimmed());
}

// Gives each word that a line of `width` does not hold at the floor a break
// opportunity (a zero-width space) between each two of its letters: a
// checksum or a path then goes on to the next line like any other text
// instead of running out of the label. Words a line holds are left whole.
void BreakOverlongWords(QTextDocument* document, int width)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        std::vector<int> breaks; // positions in the block, last first
        QTextBoundaryFinder words(QTextBoundaryFinder::Line, text);
        for (int start = 0, end = words.toNextBoundary(); end > 0; start = end, end = words.toNextBoundary()) {
            if (FloorWidth(block, start, end - start) <= width)
                continue;
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
            letters.setPosition(start);
            for (int at = letters.toNextBoundary(); at > 0 && at < end; at = letters.toNextBoundary())
                breaks.insert(breaks.begin(), at);
        }
        QTextCursor cursor(document);
        for (const int at : breaks) {
            cursor.setPosition(block.position() + at);
            cursor.insertText(QString(QChar(0x200B)));
        }
    }
}

// Shows the widget's kept text fitted again.
void RefitKept(QWidget* widget)
{
    const QString text = widget->property(kKeptText).toString();
    if (auto* label = qobject_cast<QLabel*>(widget))
        ShowFitted(label, text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        ShowFitted(button, text);
}

// Fits a widget's kept text again whenever its size changes.
class cRefitOnResize : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            RefitKept(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

QRect ButtonLabelBox(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (auto* push = qobject_cast<const QPushButton*>(button); push != nullptr && push->isFlat())
        option.features |= QStyleOptionButton::Flat;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

QRect LabelTextBox(const QLabel* label)
{
    label->ensurePolished();
    const int margin = label->margin();
    QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = label->alignment();
        if (align & Qt::AlignLeft)
            box.setLeft(box.left() + indent);
        if (align & Qt::AlignRight)
            box.setRight(box.right() - indent);
        if (align & Qt::AlignTop)
            box.setTop(box.top() + indent);
        if (align & Qt::AlignBottom)
            box.setBottom(box.bottom() - indent);
    }
    return box;
}

void ShowFitted(QLabel* label, const QString& text)
{
    const Design d = DesignOf(label, label->wordWrap());
    const Fitted fitted = Fit(text, d, LabelTextBox(label).size(), 0);
    label->setProperty(kWholeText, text);
    label->setWordWrap(fitted.wrap);
    ShowFont(label, At(d, fitted.pixels));
    label->setText(fitted.text);
}

void ShowFitted(QAbstractButton* button, const QString& text)
{
    const Design d = DesignOf(button, false);
    const QSize box = ButtonBox(button);
    const Fitted fitted = Fit(text, d, box, Qt::TextShowMnemonic);
    button->setProperty(kWholeText, text);
    const QFont font = At(d, fitted.pixels);
    ShowFont(button, font);
    button->setText(fitted.wrap ? Lines(fitted.text, font, box.width()).join(QLatin1Char('\n')) : fitted.text);
}

void ShowFittedRich(QLabel* label, const QString& html)
{
    ShowFittedRich(label, html, label->size());
}

void ShowFittedRich(QLabel* label, const QString& html, const QSize& size)
{
    // From the page's own font: a plain text fitted on the label before
    // may have left it smaller.
    const Design d = DesignOf(label, true);
    ShowFont(label, d.font);
    label->setWordWrap(true);
    label->setText(html);
    if (RichFits(label, size))
        return;
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setHtml(html);
    BreakOverlongWords(&document, LabelTextBox(label).width() + size.width() - label->width());
    const std::vector<Run> runs = RunsOf(document);
    for (int percent = 100; percent > 0; percent -= 5) {
        const std::unique_ptr<QTextDocument> scaled(document.clone());
        bool smaller = false; // some run can still go down
        for (const Run& run : runs) {
            const int floor = std::min(kReadablePixels, run.pixels);
            const int pixels = std::max(floor, int(std::lround(run.pixels * percent / 100.0)));
            QTextCharFormat format = run.format;
            format.clearProperty(QTextFormat::FontPointSize);
            format.setProperty(QTextFormat::FontPixelSize, pixels);
            QTextCursor cursor(scaled.get());
            cursor.setPosition(run.start);
            cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
            smaller = smaller || pixels > floor;
        }
        label->setText(scaled->toHtml());
        if (RichFits(label, size) || !smaller)
            return;
    }
}

QString WholeText(const QWidget* widget)
{
    const QVariant whole = widget->property(kWholeText);
    if (whole.isValid())
        return whole.toString();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QString();
}

QFont DesignedFont(const QWidget* widget)
{
    return KeptDesign(widget, false).font;
}

int FittedPixels(const QWidget* widget, const QSize& size)
{
    const QString text = WholeText(widget);
    const QSize grown = size - widget->size();
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const Design d = KeptDesign(label, label->wordWrap());
        const Fitted fitted = Fit(text, d, LabelTextBox(label).size() + grown, 0);
        return fitted.text == text ? fitted.pixels : 0;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const Design d = KeptDesign(button, false);
        const Fitted fitted = Fit(text, d, ButtonBox(button) + grown, Qt::TextShowMnemonic);
        return fitted.text == text ? fitted.pixels : 0;
    }
    return 0;
}

void KeepFitted(QWidget* widget, const QString& text)
{
    widget->setProperty(kKeptText, text);
    if (!widget->property(kKeeping).toBool()) {
        widget->setProperty(kKeeping, true);
        widget->installEventFilter(new cRefitOnResize(widget));
    }
    RefitKept(widget);
}

void HoldDesignedLineHeight(QWidget* widget, int floorLines)
{
    widget->ensurePolished();
    int frame = 0;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        frame = label->height() - LabelTextBox(label).height();
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        frame = button->height() - ButtonLabelBox(button).height();
    QFont floor = widget->font();
    floor.setPixelSize(kReadablePixels);
    const QFontMetrics small(floor);
    const int floorHeight = floorLines * small.height() + (floorLines - 1) * small.leading();
    widget->setMinimumHeight(std::max(QFontMetrics(widget->font()).height(), floorHeight) + frame);
}

bool FitFontToBox(QFont* font, const QStringList& texts, const QSize& box)
{
    Design d;
    d.font = *font;
    d.pixels = QFontInfo(d.font).pixelSize();
    d.floor = std::min(kReadablePixels, d.pixels);
    for (int pixels = d.pixels; pixels >= d.floor; --pixels) {
        const QFont candidate = At(d, pixels);
        if (std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return Fits(t, candidate, box, 0); })) {
            *font = candidate;
            return true;
        }
    }
    *font = At(d, d.floor);
    return false;
}

QFont PaintedFont(const QFont& designed, const QPaintDevice* device)
{
    QFont font = designed;
    const double pixels = designed.pixelSize() > 0 ? designed.pixelSize()
                                                   : designed.pointSizeF() * device->logicalDpiY() / 72.0;
    font.setPixelSize(std::max(kReadablePixels, int(std::lround(pixels))));
    return font;
}

void FitTabTitles(QTabBar* bar)
{
    const Design d = DesignOf(bar, false);
    // The tab widget gives its bar at most its own width.
    const int room = bar->parentWidget() != nullptr ? bar->parentWidget()->width() : bar->width();
    for (int pixels = d.pixels; pixels >= d.floor; --pixels) {
        ShowFont(bar, At(d, pixels));
        if (bar->sizeHint().width() <= room)
            return;
    }
}
