#pragma once
// Puts the icon chooser behind the entries that wait for it (the command
// palette's Icon entry).
void InstallIconChooser();
