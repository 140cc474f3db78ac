#pragma once
// The "Dolby Programs" page (page 23): while the Dolby decoder reports a
// Dolby E stream of two or more programs, "All Programs" and one entry per
// program ("Program - k"), six to a page; touching one sends the choice to
// the Dolby meter program ("DolbyFpControl" {"DeProgramSelect": k}, 0 for all
// programs). Every decoder status replaces the page's program tree; a status
// that reports a change of stream selects "All Programs" again, otherwise the
// decoder's current program stays checked. A preset or source recall while
// the page is shown returns to the main menu.
//
// Decoder statuses are read during the call only; a current program outside
// the list checks nothing. Nothing is sent before the Dolby control
// publisher is set. GUI thread only.

#include "ListPage.h"
#include "SourceListNode.h"

#include "JsonParseWebRecall.h"
#include "MqDolbyDecoderStatus.h"

#include <optional>
#include <vector>

class QLabel;
class cJsonPublishAppMsgs;
class cJsonPublishDolbyControl;
class cLabelMenu;

namespace touchdeck {

class cDolbyExit : public cListPage
{
    Q_OBJECT

public:
    explicit cDolbyExit(QWidget* parent = nullptr);

    // The page's application messages on this publisher ("TouchdeckPub.ipc");
    // nothing of the page sends through them.
    void InitAppMsgsPublisher(cZmqQtPublisher* pPublisher);
    // The program choices on this publisher ("CodecviewRequest.ipc").
    void InitDolbyControlPublisher(cZmqQtPublisher* pPublisher);

    bool HasTree() const { return mRoot.has_value(); }
    const SourceListNode_s* Tree() const { return mRoot ? &*mRoot : nullptr; }
    int CurrentProgram() const { return miCurrentProgram; }
    QLabel* StatusLabel() const { return mpStatus; }
    cLabelMenu* Title() const { return mpTitle; }

signals:
    // Declared for the shell; the page never emits it.
    void sigSetLastSource();

public slots:
    void sltSetDecoderData(DecoderStatus_t* pStatus);
    void sltPresetRecalled(const PresetRecall_s* pRecall);
    void sltSourceSelected(const PresetRecall_s* pRecall);

private slots:
    void sltChangePage(int step);
    void sltSwitchMode(int m);
    void sltNameSelected(int button);

protected:
    QStringList CurrentNames() const override;
    void NameSelected(int button) override { sltNameSelected(button); }
    void PageChanged() override;
    void Settled() override {}

private:
    // The codec groups (level 2), the programs (level 3) or the group set.
    const std::vector<SourceListNode_s>* Level(int mode) const;
    const SourceListNode_s* CodecGroup() const;
    const SourceListNode_s* SelectedProgram() const;
    void ClearCollection();
    void BuildTree(const DecoderStatus_t& status);
    // Both true when the program list is usable; false after logging why.
    [[nodiscard]] bool CollectionArrived();
    [[nodiscard]] bool UpdateListPointers() const;
    void SetNumberOfPages();
    void SendProgram(int program);
    void UpdateBar();

    std::optional<SourceListNode_s> mRoot;
    int miCurrentProgram = 0;
    bool mbChanged = false;
    QWidget* mpHeader = nullptr;
    cLabelMenu* mpTitle = nullptr;
    QLabel* mpStatus = nullptr;
    cJsonPublishAppMsgs* mpAppMsgs = nullptr;
    cJsonPublishDolbyControl* mpDolbyControl = nullptr;
};

} // namespace touchdeck
