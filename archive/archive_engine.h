#pragma once
// Start-up of the archive engine: the empty spool store, the checksum tables and the fixed deflate
// trees every codec uses, and the archive classes the file-system factory
// tries when it opens a container. Called once, after the file-system layer
// is up and before the first container is opened.
void InitArchiveEngine();

// Gives the file-system layer the empty archive of every format it can
// create (part of InitArchiveEngine; tools and tests that only make new
// archives call it alone).
void RegisterEmptyArchiveLayouts();
