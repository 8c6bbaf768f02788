#pragma once
// Connects the self-extractor, span and join dialogs to the command runner.
void InstallZipToolDialogs();
