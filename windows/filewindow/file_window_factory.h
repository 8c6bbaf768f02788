#pragma once
#include <cstdint>

#include "ui/window/window_types.h"
// The one place where file windows are made: it loads the description's
// options, opens the file system of its path and builds the window of its
// type, reporting 1 (opened) or 2 (failed) through the description's
// result pointer.

struct WindowDescription;

// Create values for the container of the path.
constexpr int32_t kContainerMayBeCreated = 0;  // an open the user asked for
// Restores and navigation never make a container that has gone.

// Owns the description (and its lists) and frees it.
void OpenFileWindow(WindowDescription* description, int32_t createValue);
// Task body: OpenFileWindow of the description the argument points to,
// never creating a container.
void OpenFileWindowTask(void* description);
// Opens the window as a task of its own and waits for it; when it opened,
// the calling window gets a close request. Owns the description.
void OpenFileWindowAndWait(WindowDescription* description, WindowSerialId caller);
