#include "TextFitCheck.h"

#include "JsonParseNotifMessages.h"
#include "Screenshot.h"
#include "pages/Notification.h"
#include "widgets/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QStackedWidget>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace fptest {

namespace {

// A text as drawn: the box its widget leaves for it, the size of its
// lines (as Qt lays them out) and the rectangle its letters cover.
struct Drawn
{
    QRect box;
    QSize lines;
    QRect ink;
};

bool IsRichText(const QLabel* label)
{
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// Plain text laid out as QPainter::drawText lays it out in the box (line
// breaks kept, wrapped at the box's width when asked, lines aligned), and
// the letters' own extent on each line.
Drawn LayOutPlain(const QString& text, const QFont& font, const QRect& box, int alignment, bool wrap)
{
    const QFontMetrics metrics(font);
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    qreal width = 0;
    // As QPainter::drawText stacks lines: the font's leading between two
    // lines (DejaVu Sans has it negative).
    const qreal leading = metrics.leading();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap ? box.width() : 1e6);
        if (line.lineNumber() > 0)
            height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();

    qreal top = box.top();
    if (alignment & Qt::AlignVCenter)
        top += (box.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        top += box.height() - height;
    QRect ink;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const QString words = shown.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        if (words.trimmed().isEmpty())
            continue;
        qreal left = box.left();
        if (alignment & Qt::AlignHCenter)
            left += (box.width() - line.naturalTextWidth()) / 2;
        else if (alignment & Qt::AlignRight)
            left += box.width() - line.naturalTextWidth();
        const QPoint baseline(int(std::floor(left)), int(std::floor(top + line.y() + line.ascent())));
        ink |= metrics.tightBoundingRect(words).translated(baseline);
    }
    return {box, QSize(int(std::ceil(width)), int(std::ceil(height))), ink};
}

// A rich text (our own constant texts only) as the label lays it out: Qt's
// own height for the label's width, the widest line, placed by alignment.
Drawn LayOutRich(const QLabel* label)
{
    const QRect box = LabelTextBox(label);
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(label->text());
    // Wrapped as the label wraps it: at word boundaries only (a document of
    // its own would break a word too long for a line anywhere).
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    if (label->wordWrap())
        document.setTextWidth(box.width());
    const QSize size(int(std::ceil(document.idealWidth())),
                     label->heightForWidth(label->width()) - (label->height() - box.height()));
    return {box, size, QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, box)};
}

Drawn LayOutLabel(const QLabel* label)
{
    if (IsRichText(label))
        return LayOutRich(label);
    return LayOutPlain(label->text(), label->font(), LabelTextBox(label), int(label->alignment()), label->wordWrap());
}

// The smallest pixel size of the type the label's text is set in.
int SmallestLabelPixels(const QLabel* label)
{
    int smallest = QFontInfo(label->font()).pixelSize();
    if (!IsRichText(label))
        return smallest;
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && !fragment.text().trimmed().isEmpty())
                smallest = std::min(smallest, QFontInfo(fragment.charFormat().font()).pixelSize());
        }
    return smallest;
}

// A push button's label as its style draws it: icon and text side by side,
// centred in the contents the style leaves inside border and padding.
Drawn LayOutButton(const QAbstractButton* button)
{
    const QRect box = ButtonLabelBox(button);
    // "&&" shows as "&"; a single "&" marks a shortcut and is not shown.
    QString shown = button->text();
    shown.replace(QLatin1String("&&"), QString(QChar(0x1))).remove(QLatin1Char('&')).replace(QChar(0x1), QLatin1Char('&'));
    Drawn drawn = LayOutPlain(shown, button->font(), box, Qt::AlignCenter, false);
    if (!button->icon().isNull()) {
        const int shift = button->iconSize().width() + 4;
        drawn.lines.rwidth() += shift;
        drawn.ink.translate(shift / 2, 0);
    }
    return drawn;
}

QString Name(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->objectName());
    if (auto* label = qobject_cast<const QLabel*>(widget))
        name += QStringLiteral(" \"%1\"").arg(label->text());
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

// Whether the widget paints over what lies under it.
bool PaintsOver(const QWidget* widget)
{
    if (widget->autoFillBackground())
        return true;
    // A background of its own style sheet: frames, labels and buttons draw
    // it, plain widgets when their style made them styled.
    const QString sheet = widget->styleSheet().simplified().remove(QLatin1Char(' '));
    const bool background = sheet.contains(QLatin1String("background")) &&
                            !sheet.contains(QLatin1String("rgba(0,0,0,0)")) &&
                            !sheet.contains(QLatin1String("transparent"));
    if (background && (widget->testAttribute(Qt::WA_StyledBackground) || widget->inherits("QFrame") ||
                       widget->inherits("QAbstractButton")))
        return true;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !button->text().isEmpty() || !button->icon().isNull();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull();
    return false;
}

// The visible widgets in `widget` or below it that paint over part of the
// area (in the coordinates of widget's parent), added to `covers` in those
// coordinates; the first is named.
void Covers(const QWidget* widget, const QRect& area, QRegion* covers, const QWidget** first)
{
    if (!widget->isVisible() || widget->isWindow() || !widget->geometry().intersects(area))
        return;
    if (PaintsOver(widget)) {
        *covers += widget->geometry();
        if (*first == nullptr)
            *first = widget;
        return;
    }
    QRegion inside;
    const QRect within = area.translated(-widget->pos());
    for (const QObject* child : widget->children())
        if (child->isWidgetType())
            Covers(static_cast<const QWidget*>(child), within, &inside, first);
    *covers += inside.translated(widget->pos()) & widget->geometry();
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What hides part of the letters' rectangle (widget coordinates) on the
// way up to the page: the edge of a widget around it, or widgets stacked
// above it. `whole` tells that nothing of it can be seen: `by` is then the
// first widget stacked above it, or null when the widgets around it cut it
// off whole (WhollyHidden judges both).
struct Hiding
{
    QString why;
    bool whole = false;
    const QWidget* by = nullptr;
};

Hiding Hidden(const QWidget* widget, const QWidget* page, QRect ink)
{
    QRegion covers;
    QRegion shown(ink); // what the widgets around it leave of the letters
    const QWidget* first = nullptr;
    QString cut;
    for (const QWidget* w = widget; w != page && w->parentWidget() != nullptr; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        ink.translate(w->pos());
        covers.translate(w->pos());
        shown.translate(w->pos());
        shown &= parent->rect();
        if (cut.isEmpty() && !parent->rect().contains(ink))
            cut = QStringLiteral("runs past the edge of %1 (letters at %2 in its %3 x %4)")
                      .arg(Name(parent), RectText(ink))
                      .arg(parent->width())
                      .arg(parent->height());
        // Siblings later in the parent's list are stacked above.
        const QObjectList& siblings = parent->children();
        for (int i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i)
            if (siblings.at(i)->isWidgetType())
                Covers(static_cast<const QWidget*>(siblings.at(i)), ink, &covers, &first);
    }
    const QRegion hidden = covers & shown;
    if (shown.isEmpty())
        return {QString(), true, nullptr};
    if (hidden == shown)
        return {QString(), true, first};
    if (!cut.isEmpty())
        return {cut, false};
    if (!hidden.isEmpty())
        return {QStringLiteral("lies partly behind %1 (letters at %2, hidden %3)")
                    .arg(Name(first), RectText(ink), RectText(hidden.boundingRect())),
                false};
    return {};
}

// Centring rounds to whole pixels one way in Qt's layout and another here:
// letters may reach this far into the padding around the box.
constexpr int kRoundingPixels = 1;

QString CheckDrawn(const Drawn& drawn, int pixels)
{
    const int r = kRoundingPixels;
    if (!drawn.box.adjusted(-r, -r, r, r).contains(drawn.ink))
        return QStringLiteral("does not fit its box: letters at %1 in the box at %2 (its lines %3 x %4)")
            .arg(RectText(drawn.ink), RectText(drawn.box))
            .arg(drawn.lines.width())
            .arg(drawn.lines.height());
    if (pixels < kReadablePixels)
        return QStringLiteral("set in %1 px type, below the %2 px floor").arg(pixels).arg(kReadablePixels);
    return QString();
}

// ---- Where the widget lies, and what the rule made of its text ----

// Whether the widget lies in what a scroll area scrolls (a list's rows, a
// scroll area's contents): lying past what is seen there is scrolling, not
// cutting.
bool Scrolled(const QWidget* widget, const QWidget* page)
{
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != page; w = w->parentWidget())
        if (w->parentWidget() != nullptr && qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) != nullptr &&
            static_cast<const QAbstractScrollArea*>(w->parentWidget())->viewport() == w)
            return true;
    return false;
}

// The front panels' screen.
constexpr QSize kScreen(320, 240);

// A widget reaching past the page's edges runs off the screen, whatever its
// text does within it, and so does a page larger than the screen (its
// layout grew with its texts): every row is bound to the 320 x 240 screen.
QString PastTheScreen(const QWidget* widget, const QWidget* page)
{
    if (widget == page && (page->width() > kScreen.width() || page->height() > kScreen.height()))
        return QStringLiteral("is a page of %1 x %2, larger than the %3 x %4 screen")
            .arg(page->width())
            .arg(page->height())
            .arg(kScreen.width())
            .arg(kScreen.height());
    if (widget == page || Scrolled(widget, page))
        return QString();
    const QRect at(widget->mapTo(page, QPoint(0, 0)), widget->size());
    if (page->rect().contains(at))
        return QString();
    return QStringLiteral("reaches past the screen: it lies at %1 on the %2 x %3 page")
        .arg(RectText(at))
        .arg(page->width())
        .arg(page->height());
}

// A text nothing of which can be seen: wholly behind a widget stacked above
// it (unless the page lays that widget, or one it lies in, over it on
// purpose: `overlay`), or
// wholly outside a widget around it that does not scroll it.
QString WhollyHidden(const QWidget* widget, const QWidget* page, const Hiding& hiding,
                     const std::function<bool(const QWidget*)>& overlay)
{
    if (hiding.by == nullptr)
        return Scrolled(widget, page) ? QString()
                                      : QStringLiteral("lies wholly outside the widgets around it: nothing of it shows");
    for (const QWidget* w = hiding.by; overlay && w != nullptr && w != page; w = w->parentWidget())
        if (overlay(w))
            return QString();
    return QStringLiteral("lies wholly behind %1: nothing of it shows").arg(Name(hiding.by));
}

// The width a push button needs for its whole text on one line in its
// designed type, with its border, padding and icon: what a layout could not
// take from it.
int NeededWidth(const QAbstractButton* button)
{
    const QString text = WholeText(button);
    int needed = button->width() - ButtonLabelBox(button).width();
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    const QFontMetrics metrics(DesignedFont(button));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return needed + widest;
}

// Whether the layout, or one inside it, lays the widget out.
bool Lays(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; layout != nullptr && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || Lays(item->layout(), widget))
            return true;
    }
    return false;
}

// The height of the box the widget's style leaves for its text.
int TextBoxHeight(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return LabelTextBox(label).height();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return ButtonLabelBox(button).height();
    return widget->height();
}

// Pixels kept free between widgets wherever a page lays them out.
constexpr int kSpacing = 8;

// The room a layout could give the widget: its own rectangle, widened by
// the width the fixed-width push buttons beside it in its row do not need
// of theirs (a "Back" of 140 pixels beside a title cut short) and, when it
// is too low for one line of its designed type (its height followed a
// shrunk font), made taller by the free space above and below it less
// ordinary spacing.
// A widget the page places itself has its own rectangle only: its size is
// the page's design.
QSize Room(const QWidget* widget, int lineHeight)
{
    const QWidget* parent = widget->parentWidget();
    const QRect g = widget->geometry();
    if (parent == nullptr || !Lays(parent->layout(), widget))
        return g.size();
    int top = 0, bottom = parent->height() - 1;
    int slack = 0;
    for (const QObject* child : parent->children()) {
        if (!child->isWidgetType() || child == widget)
            continue;
        const auto* o = static_cast<const QWidget*>(child);
        const QRect r = o->geometry();
        if (!o->isVisible() || o->isWindow() || r.contains(g) || r.intersects(g))
            continue;
        const bool row = r.top() <= g.bottom() && r.bottom() >= g.top();
        const bool column = r.left() <= g.right() && r.right() >= g.left();
        // A layout cannot take room from a button of fixed width: what its
        // text leaves of it is room the page keeps from its neighbours.
        if (auto* button = qobject_cast<const QAbstractButton*>(o);
            row && button != nullptr && button->minimumWidth() == button->maximumWidth())
            slack += std::max(0, button->width() - NeededWidth(button));
        if (column && r.bottom() < g.top())
            top = std::max(top, r.bottom() + 1);
        else if (column)
            bottom = std::min(bottom, r.top() - 1);
    }
    QSize room(g.width() + slack, g.height());
    if (TextBoxHeight(widget) < lineHeight)
        room.rheight() += std::max(0, g.top() - top - kSpacing) + std::max(0, bottom - g.bottom() - kSpacing);
    return room;
}

// The rule shows a text smaller than designed, or cut short, only when its
// widget has no room for more: a text shrunk or cut while the page leaves
// room for it whole (or larger) is a misfit.
QString ShrunkWithRoom(const QWidget* widget, const QString& shown)
{
    const QString whole = WholeText(widget);
    const QFont designed = DesignedFont(widget);
    const int designedPixels = QFontInfo(designed).pixelSize();
    const int shownPixels = QFontInfo(widget->font()).pixelSize();
    const QChar ellipsis(0x2026);
    const bool cut = shown.contains(ellipsis) && !whole.contains(ellipsis);
    if (shownPixels >= designedPixels && !cut)
        return QString();
    const QSize room = Room(widget, QFontMetrics(designed).height());
    const int possible = FittedPixels(widget, room);
    if (possible <= 0 || (possible <= shownPixels && !cut))
        return QString();
    return QStringLiteral("is %1 (%2 px, designed %3 px) while its page leaves it room (%4 x %5) for the whole "
                          "text at %6 px")
        .arg(cut ? QStringLiteral("cut short") : QStringLiteral("shrunk"))
        .arg(shownPixels)
        .arg(designedPixels)
        .arg(room.width())
        .arg(room.height())
        .arg(possible);
}

bool WrapsRows(const QAbstractItemView* view)
{
    if (auto* list = qobject_cast<const QListView*>(view))
        return list->wordWrap();
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->wordWrap();
    return false;
}

// Why a cell out of sight cannot be brought into it: the view does not
// scroll the way it lies (its bar is off or has no range). Empty when a
// scroll reaches it.
QString OutOfReach(const QAbstractItemView* view, const QRect& cell, const QRect& seen)
{
    const auto stuck = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
        return policy == Qt::ScrollBarAlwaysOff || bar->maximum() <= bar->minimum();
    };
    const bool across = cell.right() < seen.left() || cell.left() > seen.right();
    const bool down = cell.bottom() < seen.top() || cell.top() > seen.bottom();
    if ((across && stuck(view->horizontalScrollBar(), view->horizontalScrollBarPolicy())) ||
        (down && stuck(view->verticalScrollBar(), view->verticalScrollBarPolicy())))
        return QStringLiteral("lies out of the view (cell at %1 in its %2 x %3) where the view does not scroll")
            .arg(RectText(cell))
            .arg(seen.width())
            .arg(seen.height());
    return QString();
}

// Every row of a list or table the view shows: its text whole in its cell
// (the delegate's margins inside) and readable, and the row whole in the
// view: a row the view's edge cuts through is cut, whatever the scroll (the
// screen shows whole rows, as the knob scrolls them). Rows that the view
// scrolls out of sight are not looked at.
void CheckRows(const QAbstractItemView* view, std::vector<TextMisfit>* misfits)
{
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return;
    // What the viewport shows: a mask keeps the rest of it blank.
    const QRegion mask = view->viewport()->mask();
    const QRect seen = mask.isEmpty() ? view->viewport()->rect() : view->viewport()->rect() & mask.boundingRect();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = view->visualRect(index);
            if (text.trimmed().isEmpty() || cell.isEmpty())
                continue; // nothing, or a cell the view does not draw (a header's)
            const auto report = [&](const QString& why) {
                if (!why.isEmpty())
                    misfits->push_back({QStringLiteral("%1 row %2 column %3 \"%4\"")
                                            .arg(QString::fromLatin1(view->metaObject()->className()))
                                            .arg(row)
                                            .arg(column)
                                            .arg(text),
                                        text, why});
            };
            if (!cell.intersects(seen)) {
                report(OutOfReach(view, cell, seen));
                continue;
            }
            const QVariant fontData = index.data(Qt::FontRole);
            const QFont font = fontData.isValid() ? fontData.value<QFont>().resolve(view->font()) : view->font();
            const QVariant alignData = index.data(Qt::TextAlignmentRole);
            const int alignment = alignData.isValid() ? alignData.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
            Drawn drawn = LayOutPlain(text, font, cell.adjusted(margin, 0, -margin, 0), alignment, WrapsRows(view));
            QString why = CheckDrawn(drawn, QFontInfo(font).pixelSize());
            if (why.isEmpty() && !seen.contains(cell))
                why = QStringLiteral("runs past the edge of the view (cell at %1 in its %2 x %3)")
                          .arg(RectText(cell))
                          .arg(seen.width())
                          .arg(seen.height());
            report(why);
        }
}

QString CheckWidget(QWidget* widget, const QWidget* page, QString* text,
                    const std::function<bool(const QWidget*)>& overlay)
{
    Drawn drawn;
    int pixels = 0;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        *text = label->text();
        if (text->isEmpty())
            return QString();
        drawn = LayOutLabel(label);
        pixels = SmallestLabelPixels(label);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        *text = button->text();
        if (text->isEmpty())
            return QString();
        drawn = LayOutButton(button);
        pixels = QFontInfo(button->font()).pixelSize();
    } else {
        return QString();
    }
    const Hiding hiding = Hidden(widget, page, drawn.ink);
    if (hiding.whole)
        return WhollyHidden(widget, page, hiding, overlay);
    for (const QString& why : {PastTheScreen(widget, page), CheckDrawn(drawn, pixels), hiding.why,
                               ShrunkWithRoom(widget, *text)})
        if (!why.isEmpty())
            return why;
    return QString();
}

// The tabs' titles on one line each: a tab bar narrower than its own size
// for its tabs squeezes them, and shows their titles elided.
void CheckTabs(const QTabBar* bar, std::vector<TextMisfit>* misfits)
{
    QStringList titles;
    for (int i = 0; i < bar->count(); ++i)
        titles << bar->tabText(i);
    const int pixels = QFontInfo(bar->font()).pixelSize();
    QString why;
    if (bar->sizeHint().width() > bar->width())
        why = QStringLiteral("are cut short: the tab bar is %1 px wide, its titles need %2 px")
                  .arg(bar->width())
                  .arg(bar->sizeHint().width());
    else if (pixels < kReadablePixels)
        why = QStringLiteral("set in %1 px type, below the %2 px floor").arg(pixels).arg(kReadablePixels);
    if (!why.isEmpty())
        misfits->push_back({QStringLiteral("QTabBar tabs \"%1\"").arg(titles.join(QStringLiteral("\", \""))),
                            titles.join(QLatin1Char('|')), why});
}

} // namespace

QRect LabelTextRect(const QLabel* label)
{
    label->ensurePolished();
    return LayOutLabel(label).ink;
}

std::vector<TextMisfit> MisfitTexts(QWidget* page, const std::function<bool(const QWidget*)>& excused,
                                    const std::function<bool(const QWidget*)>& overlay)
{
    std::vector<TextMisfit> misfits;
    if (const QString why = PastTheScreen(page, page); !why.isEmpty())
        misfits.push_back({Name(page), QString(), why});
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    widgets.prepend(page);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || (excused && excused(widget)))
            continue;
        widget->ensurePolished();
        if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            CheckTabs(bar, &misfits);
            continue;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget))
            CheckRows(view, &misfits);
        QString text;
        const QString why = CheckWidget(widget, page, &text, overlay);
        if (!why.isEmpty())
            misfits.push_back({Name(widget), text, why});
    }
    return misfits;
}

QString CheckPageTexts(QWidget* page, const QString& program, const QString& state,
                       const std::function<bool(const QWidget*)>& excused,
                       const std::function<bool(const QWidget*)>& overlay)
{
    // The layout and resize events the last change posted, and those they
    // post in turn.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Runs at another dpi keep their pictures apart.
    const int dpi = page->logicalDpiY();
    const QString at = dpi == 96 ? QString() : QStringLiteral("%1dpi-").arg(dpi);
    SaveScreenshot(page, QStringLiteral("fit-%1-%2%3")
                             .arg(program, at, QString(state).replace(QLatin1Char(' '), QLatin1Char('-')).toLower()));
    return Describe(program + QStringLiteral(" ") + state, MisfitTexts(page, excused, overlay));
}

QString CheckStackPage(QStackedWidget* stack, int index, const QString& program, const QString& state,
                       const std::function<bool(const QWidget*)>& excused,
                       const std::function<bool(const QWidget*)>& overlay)
{
    stack->setCurrentIndex(index);
    return CheckPageTexts(stack->widget(index), program, state, excused, overlay);
}

QString Describe(const QString& page, const std::vector<TextMisfit>& misfits)
{
    QString out;
    for (const TextMisfit& m : misfits)
        out += QStringLiteral("%1: %2 %3\n").arg(page, m.widget, m.why);
    return out;
}

static_assert(sizeof(kLongestTitle) == sizeof(Notification_s::Title), "a title as long as the record holds");
static_assert(sizeof(kLongestMessage) == sizeof(Notification_s::Msg), "a message as long as the record holds");

void ForEachNotification(Notification* page, int previousPage, const std::function<void(const QString&)>& check)
{
    for (int level : {20, 30, 40, 10, 50}) {
        page->SetNotification(level, "Input lost", "SDI input 1 has lost its signal.", previousPage);
        check(QStringLiteral("Notification %1 short").arg(level));
        page->SetNotification(level, kLongestTitle, kLongestMessage, previousPage);
        check(QStringLiteral("Notification %1 longest").arg(level));
    }
}

} // namespace fptest
