#pragma once
// Draws the front-panel images the pages load by name: plain glyphs made of
// shapes (and a few words on the large pictures), no outside artwork.

#include <QImage>

// The image for a file name of kFpImages at the given size; a null image for
// a name this painter does not know.
QImage PaintFpImage(const char* name, int width, int height);
