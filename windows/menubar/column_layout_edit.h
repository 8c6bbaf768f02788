#pragma once
// The column layout dialog on a filter, apart from the file windows' own
// column headers, whose column codes its headers share names with.

struct FileFilter;
class WindowBase;

// Runs the dialog over the owner (whose lock the caller holds); true when
// the filter took an edited layout.
bool EditColumnLayoutOf(FileFilter* filter, WindowBase* owner);
