// fpimagegen [folder]: draws every image the front-panel pages load by name
// into the folder, or, without one, into the unit's image folder under the
// run root (UNIT_ROOT). Existing files are replaced. Exits 1 when an image
// cannot be written.

#include "images/FpImages.h"
#include "imagegen/ImagePainter.h"
#include "style/PanelFonts.h"

#include "RunRoot.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool WriteImage(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray format = QFileInfo(path).suffix().toUpper().toLatin1();
    const QImage pixels = format == "PNG" ? image : image.convertToFormat(QImage::Format_RGB32);
    return pixels.save(&file, format.constData(), format == "JPG" ? 95 : -1) && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The images' texts in the panels' own fonts.
    (void)cPanelFonts::Use();
    QGuiApplication app(argc, argv);

    const std::string folder = argc > 1 ? std::string(argv[1]) : UnitPath(kFpImageFolder);
    if (MakeFolderPath(folder, 0755) != 0) {
        std::fprintf(stderr, "fpimagegen: cannot make %s\n", folder.c_str());
        return 1;
    }
    const QDir dir(QString::fromStdString(folder));
    int failures = 0;
    for (int i = 0; i < kFpImageCount; ++i) {
        const FpImageName& entry = kFpImages[i];
        const QImage image = PaintFpImage(entry.name, entry.width, entry.height);
        const QString path = dir.filePath(QString::fromLatin1(entry.name));
        if (image.isNull() || !WriteImage(image, path)) {
            std::fprintf(stderr, "fpimagegen: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
