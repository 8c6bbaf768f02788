// Runs a script of file operations on a disk image through the image file
// system, for the host checks that compare the results with real FAT tools.
// Usage: disk_image_probe <image path> <script path>. Script lines hold
// tab-separated fields: ls | get inner host | put host inner | mkdir inner |
// rmdir inner | del inner | ren dir old new | move old new | label text |
// fill inner | extract hostdir. Each line prints "ok" or "fail <code>"
// (ls prints one "L ::/path" line per entry, directories ending in '/').
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "foundation/tasks/task_error.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_table.h"
#include "fs/background_job.h"
#include "fs/listing/dir_entry.h"
#include "fs/image/disk_image_file_system.h"
#include "fs/drives/drive_table.h"
#include "fs/file_system_factory.h"
#include "fs/path_normalizer.h"

namespace {

// Set once in main before the script runs; the helpers below use it without a null check.
FileSystem* g_Image = nullptr;

// Turns a script path into an image path: "/a/b" becomes "\a\b", and a lone "/" becomes the empty
// name that stands for the root. The caller must release the result.
FileNameString Inner(const std::string& path) {
    std::string converted = path;
    for (char& c : converted) {
        if (c == '/') c = '\\';
    }
    if (converted == "\\") converted.clear();
    FileNameString name;
    name.InitCStr(converted.c_str(), g_Image->GetCaseMode());
    return name;
}

// Empty fields are kept, so "label" followed by a tab gives two fields. A line without tabs gives
// one, so the result has at least one element and Run can read f[0].
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Walks the tree depth first, carrying two spellings of the same place: below the root, a
// directory "a" is read as "\a" and printed as "::/a/". An unreadable directory prints its own
// line and the walk goes on with its siblings.
void List(const std::string& directory, const std::string& shown) {
    FileNameString path = Inner(directory);
    SortedVector* entries = g_Image->ReadDirectory(path);
    path.Release();
    if (entries == nullptr) {
        printf("unreadable %s\n", shown.c_str());
        return;
    }
    for (int32_t i = 0; i < entries->Count(); ++i) {
        DirEntry* entry = static_cast<DirEntry*>(entries->GetAt(i));
        const std::string name(entry->name.CStr(), entry->name.GetLength());
        printf("L %s%s%s\n", shown.c_str(), name.c_str(), entry->IsDirectory() ? "/" : "");
        if (entry->IsDirectory()) List(directory + "\\" + name, shown + name + "/");
    }
    DeleteDirEntryVector(entries);
}

bool Get(const std::string& inner, const std::string& host) {
    FileNameString path = Inner(inner);
    FileHandle handle = g_Image->OpenFile(path, 0);
    path.Release();
    if (handle == kInvalidFileHandle) return false;
    FILE* out = fopen(host.c_str(), "wb");
    bool ok = out != nullptr;
    char buffer[8192];
    for (;;) {
        // Cleared before each read so that the error taken afterwards belongs to this read. A
        // short read is tolerated because it is how the last block of a file may end.
        SetTaskError(kErrNone);
        const int32_t got = g_Image->ReadFile(handle, buffer, sizeof buffer);
        const int32_t error = TakeTaskError(0);
        if (error != kErrNone && error != kErrShortRead) ok = false;
        if (ok && got > 0) ok = fwrite(buffer, 1, got, out) == static_cast<size_t>(got);
        // Less than a full buffer ends the copy. A file of exactly 8192 bytes therefore needs a
        // second read, which returns nothing.
        if (got < static_cast<int32_t>(sizeof buffer) || !ok) break;
    }
    if (out != nullptr) fclose(out);
    g_Image->CloseFile(handle, 0);
    return ok;
}

// With fill set, host is ignored and the file grows until the image is full.
bool Put(const std::string& host, const std::string& inner, bool fill) {
    FileNameString path = Inner(inner);
    FileHandle handle = g_Image->OpenFile(path, 1);
    path.Release();
    if (handle == kInvalidFileHandle) return false;
    bool ok = true;
    if (fill) {
        std::string chunk(50000, 'f');
        for (;;) {
            SetTaskError(kErrNone);
            if (g_Image->WriteFile(handle, chunk.data(), static_cast<int32_t>(chunk.size())) < 50000) break;
        }
        // Filling succeeds when the write that fell short reported a full disk and no free space
        // is left; stopping for another reason counts as a failure.
        ok = TakeTaskError(0) == kErrDiskFull && g_Image->GetSpace(0) == 0;
    } else {
        FILE* in = fopen(host.c_str(), "rb");
        ok = in != nullptr;
        char buffer[8192];
        while (ok) {
            const size_t got = fread(buffer, 1, sizeof buffer, in);
            if (got == 0) break;
            ok = g_Image->WriteFile(handle, buffer, static_cast<int32_t>(got)) == static_cast<int32_t>(got);
        }
        if (in != nullptr) fclose(in);
    }
    // The close stands left of && so that the handle is closed even after a failed copy, and a
    // failing close fails the command.
    return g_Image->CloseFile(handle, 0) == 1 && ok;
}

bool Extract(const std::string& directory, const std::string& host) {
    FileNameString path = Inner(directory);
    SortedVector* entries = g_Image->ReadDirectory(path);
    path.Release();
    if (entries == nullptr) return false;
    bool ok = true;
    for (int32_t i = 0; i < entries->Count(); ++i) {
        DirEntry* entry = static_cast<DirEntry*>(entries->GetAt(i));
        const std::string name(entry->name.CStr(), entry->name.GetLength());
        const std::string target = host + "\\" + name;
        if (entry->IsDirectory()) {
            // The host directory must be creatable before its contents are extracted, so one that
            // exists already makes the command fail. The old ok comes last, so an earlier failure
            // does not keep later entries from being tried.
            ok = CreateDirectoryA(target.c_str(), nullptr) && Extract(directory + "\\" + name, target) && ok;
        } else {
            ok = Get(directory + "\\" + name, target) && ok;
        }
    }
    DeleteDirEntryVector(entries);
    return ok;
}

bool Run(const std::vector<std::string>& f) {
    const std::string& c = f[0];
    if (c == "ls") {
        List("", "::/");
        return true;
    }
    if (c == "get" && f.size() == 3) return Get(f[1], f[2]);
    if (c == "put" && f.size() == 3) return Put(f[1], f[2], false);
    if (c == "fill" && f.size() == 2) return Put("", f[1], true);
    if (c == "extract" && f.size() == 2) return Extract("", f[1]);
    // Without a second field the label is set to empty text.
    if (c == "label" && f.size() <= 2) {
        RcString label;
        label.InitCStr(f.size() == 2 ? f[1].c_str() : "");
        const int ok = g_Image->SetVolumeLabel(label);
        label.Release();
        return ok == 1;
    }
    // Commands that can do with one field have been handled above; the rest read f[1].
    if (f.size() < 2) return false;
    FileNameString a = Inner(f[1]);
    // Absent fields become empty names, so the releases below need no conditions.
    FileNameString b = Inner(f.size() > 2 ? f[2] : "");
    FileNameString d = Inner(f.size() > 3 ? f[3] : "");
    // Stays 0 for an unknown command or a wrong field count, which is then reported as a failure.
    int ok = 0;
    if (c == "mkdir") ok = g_Image->CreateDirectory(a);
    if (c == "rmdir") ok = g_Image->RemoveDirectory(a);
    if (c == "del") ok = g_Image->DeleteFile(a, 0);
    if (c == "move" && f.size() == 3) ok = g_Image->MoveEntry(a, b);
    if (c == "ren" && f.size() == 4) {
        FileNameString oldName;
        FileNameString newName;
        // Bare names within the directory given by the first argument, so they skip the path
        // conversion in Inner.
        oldName.InitCStr(f[2].c_str(), g_Image->GetCaseMode());
        newName.InitCStr(f[3].c_str(), g_Image->GetCaseMode());
        ok = g_Image->RenameEntry(a, oldName, newName);
        oldName.Release();
        newName.Release();
    }
    a.Release();
    b.Release();
    d.Release();
    return ok == 1;
}

}  // namespace

// Exit codes: 2 for bad arguments, 3 when the image does not open, 4 when the script does not
// open. Failed script commands still end in 0, so callers must read the printed lines.
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    InitMemory();
    BuildTextTable();
    StartTaskSystem();
    InstallPathNormalizer();
    InitDeferredReleaseQueue();
    RegisterDiskImageClass();
    // Clearing bit 0x20 folds the letter to upper case: 'c' (0x63) becomes 'C' (0x43), which gives
    // drive 2. The image path must therefore start with a drive letter.
    const int drive = (argv[1][0] & ~0x20) - 'A';
    if (drive < 0 || drive >= kDriveCount) return 2;
    DriveTable::ProbeDrive(drive);

    // The image is addressed as a root of its own, by its host path with a colon added.
    std::string rootText = std::string(argv[1]) + ":";
    RcString root;
    root.InitCStr(rootText.c_str());
    g_Image = OpenFileSystem(root, kCreateNever);
    root.Release();
    if (g_Image == nullptr) {
        printf("open failed %d\n", static_cast<int>(TakeTaskError(0)));
        return 3;
    }
    g_Image->SetErrorReportMode(kReportNothing);
    FILE* script = fopen(argv[2], "rb");
    if (script == nullptr) return 4;
    char line[4096];
    while (fgets(line, sizeof line, script) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.empty()) continue;
        // Keeps an error left by an earlier command out of this one's "fail" line.
        SetTaskError(kErrNone);
        const bool ok = Run(Split(text));
        if (ok) {
            printf("ok %s\n", text.c_str());
        } else {
            printf("fail %d %s\n", static_cast<int>(TakeTaskError(0)), text.c_str());
        }
        // Flushed per command so that earlier results survive if a later command ends the process.
        fflush(stdout);
    }
    fclose(script);
    // The write-back as the background job runs it when due.
    g_Image->Lock();
    // The record is looked up under the lock, which is given up before the release runs. No record
    // means there is nothing to write back here.
    DeferredReleaseRecord* record = FindDeferredRelease(g_Image);
    g_Image->Unlock();
    if (record != nullptr) ReleaseDeferredTask(record);
    g_Image->Lock();
    g_Image->Release(1);
    printf("done\n");
    return 0;
}
