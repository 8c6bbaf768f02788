#include "app/dragdrop/formats/drag_formats.h"

#include "ui/startup/shell_services.h"

DragFormats g_DragFormats;

void RegisterDragFormats() {
    if (g_DragFormats.file) return;
    // GUI start-up registers the same names; a program that drags without
    // it (a test, a probe) registers them here.
    if (!g_ClipboardFormats.file) RegisterClipboardFormats();
    g_DragFormats.file = g_ClipboardFormats.file;
    g_DragFormats.directory = g_ClipboardFormats.directory;
    g_DragFormats.text = g_ClipboardFormats.text;
    g_DragFormats.oneCommand = g_ClipboardFormats.oneCommand;
    g_DragFormats.someCommands = g_ClipboardFormats.someCommands;
    g_DragFormats.fileName = g_ClipboardFormats.fileName;
}
