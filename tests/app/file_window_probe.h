#pragma once
// Lets the window probe describe the program's file windows: their type,
// instance number, rows, current row, marks, counters and status lines.
void InstallFileWindowProbe();
