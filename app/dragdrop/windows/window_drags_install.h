#pragma once
// Connects the windows' and menus' drag entries to the drag start.
void InstallWindowDrags();
