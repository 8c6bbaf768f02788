#pragma once
// Puts the settings-set ring into the program's start and end (the
// settings-sets module of the start entries).
void InstallSettingsSets();
