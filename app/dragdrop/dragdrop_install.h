#pragma once
// Connects drag and drop to the program: the framework's entries for drags,
// drop targets and cursors, and the entries the windows, menus and the
// taskbar left for dragging and dropping.
void InstallDragAndDrop();
