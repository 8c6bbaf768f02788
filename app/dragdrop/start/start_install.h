#pragma once
// Connects the framework's drag entries (start, cursors) to the drag start.
void InstallDragStart();
