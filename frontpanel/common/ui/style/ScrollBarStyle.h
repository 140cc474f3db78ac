#pragma once
// A vertical scroll-bar style sheet filled from four colour names.

class cScrollBarStyle
{
public:
    // Fills the template with the rgba texts of the four colour names (end
    // colour of the sub-page gradient, add-page background, handle, pressed
    // handle) and returns Temp. The next call overwrites the same buffer, so
    // a caller applies the sheet before asking for another one. GUI thread.
    static const char* Get(const char* subPageStop, const char* addPage, const char* handle,
                           const char* handlePressed);

    static char Temp[1024];
};
