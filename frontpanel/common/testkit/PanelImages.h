#pragma once
// The pictures the pages load: the build draws them into its own image
// folder (fpimagegen); a test copies them under its run root, where the
// pages look for them, so that its screenshots show them.

#include <QString>

namespace fptest {

// Copies every file of the folder `from` into the folder `to` (made when
// missing).
void CopyPanelImages(const QString& from, const QString& to);

} // namespace fptest
