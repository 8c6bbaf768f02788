#pragma once
// velwin_rec's icon chooser: the real one, with a stand-in shortcut
// reader. A test shortcut is a text file ending in ".lnk"
// whose first line names its icon location's file.
void InstallIconChooserRecording();
