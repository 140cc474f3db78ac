/*
 * Gives the process a private fontconfig configuration made of an in-memory rule text and a fixed
 * list of font files. Use builds it and makes it current only if every step succeeded;
 * SetApplicationFont then selects the default family and size through Qt.
 */
#include "style/PanelFonts.h"

#include "FpConsole.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

namespace {

constexpr const char* kFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kFiles[] = {"DejaVuSans.ttf",      "DejaVuSans-Bold.ttf",  "DejaVuSansMono.ttf",
                                  "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"};

// The names the pages and Qt's own defaults use, each bound to one of the
// three families; any other name falls back to DejaVu Sans.
constexpr char kRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="strong"><family>Arial</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Helvetica</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="strong"><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="strong"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="strong"><family>Monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="strong"><family>DejaVuSansMono</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

} // namespace

QStringList cPanelFonts::Files()
{
    QStringList files;
    for (const char* name : kFiles)
        files << QString::fromLatin1(kFolder) + QString::fromLatin1(name);
    return files;
}

bool cPanelFonts::Use()
{
    // A new configuration starts empty: the system's font folders and rules are not loaded into
    // it, so only what is added below can be found.
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return false;
    bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcTrue) == FcTrue;
    // The loop goes on after a failure, so one run names every unreadable file rather than just
    // the first.
    for (const QString& file : Files()) {
        const QByteArray path = QFile::encodeName(file);
        // The file joins the configuration's application fonts, so no font folder needs scanning.
        if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.constData())) != FcTrue) {
            FpZevError("The panel font %s cannot be read: the machine's fonts are used.", path.constData());
            ok = false;
        }
    }
    // The configuration becomes the process's own; fontconfig keeps its
    // reference.
    ok = ok && FcConfigSetCurrent(config) == FcTrue;
    // Drops this function's own reference on both paths. After a failure it was the only one, so
    // the half-filled configuration is freed and the current one stays untouched.
    FcConfigDestroy(config);
    return ok;
}

void cPanelFonts::SetApplicationFont()
{
    // The size is in points, so its height in pixels follows the screen's dpi.
    QGuiApplication::setFont(QFont(QString::fromLatin1(kFamily), kPoints));
}
