// Probe of floppy_wine_check.py: drive A:'s raw device is the image file the
// check linked as dosdevices "a::". Reads the drive type, formats cylinder 0,
// head 1 as a 1.44 MB track, writes sectors 2 and 3 of head 0 (0x5A) and
// reads the boot sector back, through the Windows 95 branch when Wine tells
// the program it runs on Windows 95. Prints one line:
//   branch=nt|95 type=N format=0|1 write=0|1 boot=XX questions=N
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/text/text_table.h"
#include "foundation/tasks/user_question.h"
#include "foundation/system/windows_version.h"
#include "fs/drives/raw_floppy.h"

namespace {

int g_Questions = 0;

int AnswerCancel(const UserQuestion& question, void*) {
    ++g_Questions;
    fprintf(stderr, "question: %s\n", question.text);
    return IDCANCEL;
}

}  // namespace

int main() {
    InitMemory();
    GetText(0);
    SetUserQuestionHandler(AnswerCancel, nullptr);
    int type = GetFloppyDriveType(0);
    int opened = OpenFloppyDevice(0) && LockFloppyVolume(0, kFloppyLockFull);
    int formatted = opened && FormatFloppyTrack(0, 1, 4, 0);
    static unsigned char data[2 * 512];
    memset(data, 0x5A, sizeof data);
    int written = opened && WriteFloppySectors(0, 2, 2, 0, 4, 0, data, 1);
    static unsigned char boot[512];
    int read = opened && ReadFloppySectors(0, 1, 1, 0, -1, 0, boot, kFloppyReadReport);
    if (opened) UnlockFloppyVolume(0, kFloppyLockFull);
    CloseFloppyDevice(0);
    printf("branch=%s type=%d format=%d write=%d boot=%02X questions=%d\n", RunsOnWindows95() ? "95" : "nt", type,
           formatted, written, read ? boot[0] : 0, g_Questions);
    return 0;
}
