#include "windows/other/other_window_path.h"

RcString GetOtherWindowPath(const RcString& defaultPath, int32_t) {
    RcString path;
    path.InitCopy(defaultPath);
    return path;
}
