#pragma once
// The menu editor as the command runner reaches it (kind 18), and the
// freeing of dropped menu entries.
void InstallMenuEditor();
