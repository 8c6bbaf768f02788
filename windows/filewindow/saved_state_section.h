#pragma once
#include <cstdint>

#include "foundation/config/config_store.h"
#include "foundation/text/rc_string.h"
// While a window writes its saved state: the configuration locked, its
// change tracking off, and the window's section there and empty.
class SavedStateSection {
public:
    explicit SavedStateSection(const RcString& section) {
        LockConfig();
        tracking_ = g_ConfigTrackChanges;
        g_ConfigTrackChanges = 0;
        if (ConfigSectionExists(section))
            ClearConfigSection(section);
        else
            CreateConfigSection(section);
    }
    ~SavedStateSection() {
        g_ConfigTrackChanges = tracking_;
        UnlockConfig();
    }
    SavedStateSection(const SavedStateSection&) = delete;
    SavedStateSection& operator=(const SavedStateSection&) = delete;

private:
    int32_t tracking_ = 0;
};
