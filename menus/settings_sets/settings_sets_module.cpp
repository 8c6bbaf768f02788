/*
 * Registers the functions that create and destroy the settings-set ring as an entry in the
 * application's module table.
 */
#include "menus/settings_sets/settings_sets_module.h"

#include "app/startup/start_entries.h"
#include "menus/settings_sets/settings_set_dialog.h"

namespace {

constexpr int kSettingsSetsModule = 3;

}  // namespace

void InstallSettingsSets() {
    g_AppModules[kSettingsSetsModule] = AppModule{"settings sets", CreateSettingsSetRing, DestroySettingsSetRing};
}
