/*
 * Shows metadata lines in a scrolling list and keeps the extra video-lines entry for Dolby E in
 * step. Lines, stream type and video lines arrive through separate setters and are kept here; each
 * change to the lines is pushed to the model as a whole. SetStreamType does not refresh the list,
 * so it has to come before the SetLines it applies to.
 */
#include "DolbyMetaData.h"

#include "DolbyMessageDataModel.h"
#include "style/ScrollBarStyle.h"
#include "widgets/WholeRowsView.h"

#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

namespace metaview {

namespace {

const char* const kListSheet = "QListView {background-color: black;color:white;font: 14px;text-align:center;"
                               "margin:0px;border: 0px solid black;}";
const char* const kFrameSheet = "QFrame{border: 2px solid grey;background-color: black;}";
const QString kVideoLinesLabel = QStringLiteral("Video Lines");
const QString kDolbyE = QStringLiteral("Dolby E");

} // namespace

cDolbyMetaData::cDolbyMetaData(QWidget* parent) : QFrame(parent)
{
    setStyleSheet(QString::fromLatin1(kFrameSheet));
    mpModel = new cDolbyMessageDataModel(this);
    mpView = new tWholeRowsView<QListView>(this);
    // The view is itself a QFrame and would inherit the frame's grey border; its own sheet takes
    // that away.
    mpView->setStyleSheet(QString::fromLatin1(kListSheet));
    mpView->setResizeMode(QListView::Adjust);
    mpView->setWordWrap(true);
    mpView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mpView->verticalScrollBar()->setStyleSheet(
        QString::fromLatin1(cScrollBarStyle::Get("Green", "GreenDark", "GrayLight", "GrayDark")));
    mpView->setModel(mpModel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(mpView);
    // A placeholder until the first message. mbHoldsLines stays false, so SetVideoLines does not
    // add an entry to it.
    mLines = {QStringLiteral("Error \n Dolby Metadata not present.")};
    mpModel->setData(mLines);
}

bool cDolbyMetaData::WantsVideoLines() const
{
    return msStreamType == kDolbyE && msVideoLines != QStringLiteral("0");
}

void cDolbyMetaData::Show()
{
    mpModel->setData(mLines);
}

void cDolbyMetaData::SetLines(const QList<QString>& lines)
{
    mLines = lines;
    mbHoldsLines = true;
    if (WantsVideoLines())
        mLines.append(kVideoLinesLabel + QLatin1Char('\n') + msVideoLines);
    Show();
}

void cDolbyMetaData::SetVideoLines(const char* pLines)
{
    msVideoLines = QString::fromUtf8(pLines != nullptr ? pLines : "");
    // The text is already stored at this point, so a later SetLines still picks it up.
    if (!mbHoldsLines || !WantsVideoLines())
        return;
    const QString label = kVideoLinesLabel + QLatin1Char('\n');
    // Runs from the end so that removing an entry does not shift those still to be visited.
    for (int i = mLines.size() - 1; i >= 0; --i) {
        if (mLines.at(i).startsWith(label))
            mLines.removeAt(i);
    }
    mLines.append(label + msVideoLines);
    Show();
}

void cDolbyMetaData::SetStreamType(const QString& streamType)
{
    msStreamType = streamType;
}

void cDolbyMetaData::Clear()
{
    mLines.clear();
    // The stream type and video lines are kept, ready for the next SetLines.
    mbHoldsLines = false;
    mpModel->clearAll();
}

} // namespace metaview
