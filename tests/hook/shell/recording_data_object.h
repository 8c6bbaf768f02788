#pragma once
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>
// A data object offering a list of paths as CF_HDROP (global memory) and
// logging every method another party calls on it ("! asked GetData 15 1",
// "! asked EnumFormatEtc", ...), so that a check sees what a drop target, or
// the library that carries the object across, asked of it.

IDataObject* NewRecordingDataObject(const std::vector<std::string>& paths);

// The global memory of a DROPFILES list of the paths (ANSI); null when out
// of memory.
HGLOBAL BuildDropFiles(const std::vector<std::string>& paths);
