#pragma once
#include <ole2.h>
#include <windows.h>

#include <string>
#include <vector>
// A data object offering formats in a given order, each with fixed bytes in
// global memory, the way another program's drag offers them. It logs what
// the drop target asks ("! asked GetData FORMAT", "! asked EnumFormatEtc").

struct OfferedFormat {
    CLIPFORMAT format;
    std::string bytes;
};

IDataObject* NewOfferedDataObject(const std::vector<OfferedFormat>& formats);
