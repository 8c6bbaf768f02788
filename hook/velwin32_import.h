#pragma once
// Velwin.exe binds VELWIN32.DLL at load time: its imports fill the shell-hook
// entries the rest of the program calls through.
void BindImportedShellHookLibrary();
