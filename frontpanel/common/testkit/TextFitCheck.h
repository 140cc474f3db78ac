#pragma once
// The front panels' text rule as a check: every text a page shows on a
// label, a push button, a picker (its label and arrows), a tab or a row of a
// list or table must be whole and readable where it is drawn. A text is
// reported when, laid out with its widget's own font metrics in the box its
// widget's style leaves for text (inside border, padding and margins):
//   - its letters reach out of that box (by more than a pixel of rounding);
//   - any of its type is smaller than the panels' readable floor
//     (kReadablePixels, widgets/TextFit.h);
//   - its widget reaches past the page's edges (no row may be wider than
//     the screen, whatever its texts);
//   - a widget around it cuts it off (it reaches past an ancestor's edge);
//   - a visible widget stacked above it covers part of it, or all of it
//     unless the page lays that widget over it on purpose (`overlay`: an
//     open keypad, for instance); a text wholly outside the widgets around
//     it is reported too, unless they scroll it;
//   - the fit rule (widgets/TextFit.h) shows it smaller than designed or
//     cut short while its page leaves it room for more: the room its
//     neighbours in its row do not need, free space beside it, and, for a
//     widget too low for one line of its designed type, free space above
//     and below it.
// A tab's title must fit its tab on one line; a list's or table's row its
// cell, and the cell the view: a row the view's edge cuts through is cut at
// any scroll; rows scrolled out of sight are not looked at, unless no
// scroll brings them in (the view does not scroll their way). The page must be
// shown (only visible widgets are looked at) and laid out.

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class Notification;
class QLabel;
class QStackedWidget;
class QWidget;

namespace fptest {

struct TextMisfit
{
    QString widget; // class and object name
    QString text;
    QString why;
};

// Where the label's text lies, in the label's coordinates, laid out as the
// label lays it out and placed by its alignment in its contents: the
// letters' own extent for plain text; for rich text, Qt's own height for
// the label's width and the widest line.
QRect LabelTextRect(const QLabel* label);

// Every text under `page` (the page itself included) that breaks the rule.
// `excused` may name widgets whose text is cut on purpose; `overlay` the
// widgets the page lays over others on purpose (what they cover whole is
// not judged).
std::vector<TextMisfit> MisfitTexts(QWidget* page, const std::function<bool(const QWidget*)>& excused = {},
                                    const std::function<bool(const QWidget*)>& overlay = {});

// One line per misfit: "<page>: <widget> "<text>" <why>".
QString Describe(const QString& page, const std::vector<TextMisfit>& misfits);

// Lets the shown page take the events its last change posted, saves it as
// the screenshot "fit-<program>-<state>" (lower case, dashes for blanks;
// "fit-<program>-<dpi>dpi-<state>" at a dpi other than 96) and
// returns its misfits described ("<program> <state>: ..."; empty when every
// text is whole and readable).
QString CheckPageTexts(QWidget* page, const QString& program, const QString& state,
                       const std::function<bool(const QWidget*)>& excused = {},
                       const std::function<bool(const QWidget*)>& overlay = {});
// CheckPageTexts on the page at `index` of a window's page stack, first
// brought to the front directly (past any router: the page is under test,
// not the way to it).
QString CheckStackPage(QStackedWidget* stack, int index, const QString& program, const QString& state,
                       const std::function<bool(const QWidget*)>& excused = {},
                       const std::function<bool(const QWidget*)>& overlay = {});

// The longest texts the records bring to the pages: a notification's title
// (39 bytes) and message (321 bytes), a preset group's and a preset's name
// (21 characters, capitals and digits: the widest a name gets).
inline constexpr char kLongestTitle[] = "Reference clock lost on SDI input 3 now";
inline constexpr char kLongestMessage[] =
    "The reference clock of SDI input 3 was lost while the unit was locked to it. The unit now runs on its "
    "internal clock: audio from the other inputs may click until the reference returns. Check the cable and "
    "the source of the reference, then select the input again on the Source Select page of the front panel "
    "or the web UI.";
inline constexpr char kLongestGroupName[] = "MAIN CONTROL ROOM 4 B";
inline constexpr char kLongestPresetName[] = "STUDIO 12 EVENING MIX";

// Shows the notification page at every level with a short and with the
// longest title and message, the critical level last (it stays), and calls
// `check` with the state's name after each.
void ForEachNotification(Notification* page, int previousPage, const std::function<void(const QString&)>& check);

} // namespace fptest
