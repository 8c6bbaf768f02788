#pragma once
// The information message box of a file window: its kind, path, counts and
// sizes of its entries, then the space of its drive.

class FileWindow;

void ShowWindowInformation(FileWindow& window);
