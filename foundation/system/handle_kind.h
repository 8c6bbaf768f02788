#pragma once
#include <windows.h>

#include "foundation/system/later_calls.h"
// What kind of object a handle that came from another process names, asked
// of ntdll's object query. Where the query is missing (Windows 95) the kind
// is unknown and the caller decides with what it can still check.

enum HandleKind { kHandleSection, kHandleOther, kHandleKindUnknown };

HandleKind KindOfHandle(HANDLE handle, NtQueryObjectCall query);
