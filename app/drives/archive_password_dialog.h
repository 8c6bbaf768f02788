#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "ui/window/window_base.h"
// The dialog that sets the password of an archive (ZIP, ARJ, RAR, GZIP)
// and whether new entries are encrypted with it. Other paths get no dialog.

class FileSystem;

constexpr int kTextEncryptNeedsPassword = 1458;

// The field's text made what the archive keeps (blanks trimmed): 0 when it
// may be set with the flag, else the message's text id (1458: the flag
// without a password).
int CheckArchivePassword(RcString* password, bool encrypt);

class ArchivePasswordDialog : public WindowBase {
public:
    // Opens the dialog for the archive whose root is path; nothing when the
    // path leads to no archive that keeps a password.
    static void Open(const RcString& path);
    int OnEvent(const ControlEvent& event) override;
    ~ArchivePasswordDialog() override;

private:
    // Takes over the reference to the archive.
    ArchivePasswordDialog(FileSystem* archive, const RcString& password, bool encrypt);
    bool Accept();

    FileSystem* archive_;
};

// Task entry: opens the dialog for the path in *path (an RcString made with
// NewStringCopy), which it frees.
void OpenArchivePasswordTask(void* path);
