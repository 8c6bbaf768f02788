#pragma once
// Puts the icon chooser behind the entries that wait for it (the command
// palette's Icon entry), and keeps the icons of saved commands in the
// icon cache.
void InstallIconChooser();
