#pragma once
// The background task that reads the whole tree below the browser's start
// directory while the user already types: every directory, and by mode
// every container file and every file the mask admits, becomes a row. The
// walk goes in sorted path order, never into a directory that is one of
// its own ancestors (a link back), and no deeper than the walk limit.
// A restart (a new start path, mask or option) discards the rows of the
// interrupted walk.

// Task body; the argument is the dialog, whose parameters the task takes
// before it releases the dialog's hand-over lock.
void DirectoryTreeLoader(void* dialog);
