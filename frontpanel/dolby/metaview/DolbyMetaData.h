#pragma once
// The metadata page's list frame: the display lines of the last accepted
// metadata message in a scrolling list. It keeps its own copy of the lines;
// for Dolby E it adds the Dolby zoom's video lines as a last entry
// "Video Lines\n<lines>" (none while the video lines are "0").

#include <QFrame>
#include <QList>
#include <QString>

class QListView;
class cDolbyMessageDataModel;

namespace metaview {

class cDolbyMetaData : public QFrame
{
    Q_OBJECT

public:
    explicit cDolbyMetaData(QWidget* parent = nullptr);

    // Takes a copy of the lines (with the video-lines entry for Dolby E) and
    // shows them.
    void SetLines(const QList<QString>& lines);
    // The video-lines text; while lines are held and the stream is Dolby E,
    // the list's video-lines entry is replaced by one with this text (unless
    // it is "0").
    void SetVideoLines(const char* pLines);
    void SetStreamType(const QString& streamType);
    // Empties the list until the next SetLines.
    void Clear();

    QListView* View() const { return mpView; }
    cDolbyMessageDataModel* Model() const { return mpModel; }
    // The lines shown.
    const QList<QString>& Lines() const { return mLines; }

private:
    bool WantsVideoLines() const;
    void Show();

    QListView* mpView = nullptr;
    cDolbyMessageDataModel* mpModel = nullptr;
    QList<QString> mLines;
    bool mbHoldsLines = false;
    QString msStreamType;
    QString msVideoLines;
};

} // namespace metaview
