#pragma once
// uidemo's page of the user interface's resources: a window that shows the
// bitmap font and the strip's cells drawn over a coloured background.

typedef void (*DemoLogger)(const char* format, ...);

// Loads the strip and opens the window; false when the strip is missing.
bool OpenBitmapStripWindow(DemoLogger log);
void CloseBitmapStrip();
