#pragma once
// Screenshots for people: every grabbed state a test names is saved as
// <name>.png in the folder that UNIT_SCREENSHOT_DIR names (created when
// missing). Without that variable nothing is written. Artefacts only: no test
// asserts on them.

#include <QString>

class QImage;
class QWidget;

namespace fptest {

// Grabs the widget and saves it; returns the file written, or an empty text.
QString SaveScreenshot(QWidget* widget, const QString& name);
QString SaveScreenshot(const QImage& image, const QString& name);

} // namespace fptest
