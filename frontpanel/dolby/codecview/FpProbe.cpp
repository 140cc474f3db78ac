/*
 * Leaves a trace of page changes and window hand-overs when the environment asks for one. The
 * constructor sets mFolder only when the variable names a folder and there is a stack to watch,
 * and a non-empty mFolder is what later lets the other methods act.
 */
#include "FpProbe.h"

#include <QDir>
#include <QPixmap>
#include <QStackedWidget>

#include <cstdio>
#include <cstdlib>

cFpProbe::cFpProbe(const QString& program, QStackedWidget* stack, QObject* parent)
    : QObject(parent)
    , mProgram(program)
    , mpStack(stack)
{
    const char* folder = std::getenv("UNIT_FP_PROBE");
    if (folder == nullptr || folder[0] == '\0' || stack == nullptr)
        return;
    mFolder = QString::fromLocal8Bit(folder);
    QDir().mkpath(mFolder);
    connect(stack, &QStackedWidget::currentChanged, this, &cFpProbe::PageChanged);
}

void cFpProbe::Line(const QString& text)
{
    std::printf("FpProbe %s\n", text.toUtf8().constData());
    // Flushed at each line, since standard output into a pipe is block buffered and a reader would
    // wait.
    std::fflush(stdout);
}

void cFpProbe::PageChanged(int index)
{
    if (!IsOn())
        return;
    const QString file =
        QStringLiteral("%1/%2-%3-page%4.png").arg(mFolder, mProgram).arg(++miShots).arg(index);
    mpStack->grab().save(file);
    Line(QStringLiteral("page %1").arg(index));
}

void cFpProbe::WindowFront()
{
    if (IsOn())
        Line(QStringLiteral("window front"));
}

void cFpProbe::WindowMinimised()
{
    if (IsOn())
        Line(QStringLiteral("window minimised"));
}
