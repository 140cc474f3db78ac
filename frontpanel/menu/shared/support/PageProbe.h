#pragma once
// Test probe of a front-panel program, off by default: when the environment
// variable UNIT_PAGE_PROBE names a folder, every page change of the watched
// page stack writes a grab of the stack into that folder and publishes
// "PageShown" {"Page":n,"Seq":k,"Grab":"<file>"} on the program's probe
// endpoint; notes ("PageNote" {"Page":n,"Note":"..."}) tell what a page was
// asked to do. Process tests see through it which page is in front.
// Without the variable it binds nothing, writes nothing and costs nothing.
// GUI thread only.

#include <QObject>
#include <QString>

#include <memory>

class QStackedWidget;
class cZmqQtPublisher;

class cPageProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* kEnvironment = "UNIT_PAGE_PROBE";

    explicit cPageProbe(QObject* parent = nullptr);
    ~cPageProbe() override;
    cPageProbe(const cPageProbe&) = delete;
    cPageProbe& operator=(const cPageProbe&) = delete;

    bool IsOn() const { return !mFolder.isEmpty(); }

    // Binds ipc://<message folder>/<endpointName> and follows the stack's
    // page changes; nothing while the probe is off.
    void Attach(QStackedWidget* stack, const char* endpointName);

public slots:
    void sltPageChanged(int index);
    void sltNote(const QString& note);

private:
    QString SaveGrab(int index);

    QString mFolder;
    QStackedWidget* mpStack = nullptr;
    std::unique_ptr<cZmqQtPublisher> mpPublisher;
    int miSeq = 0;
};
