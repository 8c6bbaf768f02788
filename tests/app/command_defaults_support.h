#pragma once
// The commands' defaults over a fresh configuration store for tests: the
// plain defaults, as a start without a stored configuration makes them
// (without a box), and their end.
#include "app/commands/command.h"
#include "foundation/config/config_store.h"

inline void LoadPlainCommandDefaults() {
    CreateConfigStore();
    g_NoStoredConfig = 1;
    LoadCommandDefaults();
}

inline void FreeCommandDefaults() {
    for (Command*& entry : CommandDefaults) {
        delete entry;
        entry = nullptr;
    }
    FreeConfigStore();
    g_NoStoredConfig = 0;
}
