/*
 * Creates the files of one conversion and settles, at its end, which of them stay. CreateNamed and
 * CreateOutput both open through CreateNewFile, which refuses a name in use, and enter what they
 * made in entries_ through Remember, with the strings in pool_. An entry with a temporary stands
 * for a new file waiting beside an old one; an entry without one already has its own name. The run
 * ends with either Commit, which moves the waiting files into place, or Discard, which deletes
 * what the entries point to. Both empty the ledger, so calling one after the other does nothing
 * more.
 */
#include "corvex/writer/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Numbered names are tried up to this number before a file is given up.
constexpr uint32_t kMaxNumber = 9999;
// The new file that replaces an existing output, and the old file set
// aside while it does, are named so in the output's own directory.
constexpr const char kReplacementName[] = "CVXNEW.TMP";
constexpr const char kAsideName[] = "CVXOLD.TMP";

// Compares without regard to case, as Windows does with file names. On a file system that keeps
// case apart, the exclusive creation alone would let "a.dat" stand beside "A.DAT".
bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    // The loop stops at the first NUL of either name, so this is true only when both end together:
    // "A.RTF" and "a.rtf1" differ here.
    return *a == *b;
}

bool Exists(const char* path) {
    struct stat info;
    // Any failure of stat counts as no file, also a path that cannot be reached.
    return stat(path, &info) == 0;
}

bool IsDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

// The directory part of a path, its separator included ("" for none).
uint32_t DirectoryLength(const char* path) {
    uint32_t length = 0;
    // The last separator wins: "C:\OUT\A.RTF" gives 7, the length of "C:\OUT\", and "A.RTF" gives
    // 0.
    for (uint32_t i = 0; path[i]; ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            length = i + 1;
    return length;
}

// `name` itself for number 0, else its numbered form; false when it does
// not fit.
bool CandidateName(const char* name, uint32_t number, char* out, uint32_t capacity) {
    if (number)
        return NumberedName(name, number, out, capacity);
    int length = snprintf(out, capacity, "%s", name);
    return length >= 0 && static_cast<uint32_t>(length) < capacity;
}

// A name that no file holds, in the directory of `beside`: `name` or a
// numbered form of it.
bool FreeNameBeside(const char* beside, const char* name, char* out, uint32_t capacity) {
    uint32_t directory = DirectoryLength(beside);
    for (uint32_t number = 0; number <= kMaxNumber; ++number) {
        char numbered[kMaxOutputName];
        if (!CandidateName(name, number, numbered, sizeof numbered))
            return false;
        int length = snprintf(out, capacity, "%.*s%s", static_cast<int>(directory), beside, numbered);
        if (length < 0 || static_cast<uint32_t>(length) >= capacity)
            return false;
        // This only looks; another program may take the name before it is used. The caller must
        // still create the file exclusively or check its rename.
        if (!Exists(out))
            return true;
    }
    return false;
}

}  // namespace

FILE* CreateNewFile(const char* path, bool text) {
#ifdef _WIN32
    int descriptor = _open(path, _O_CREAT | _O_EXCL | _O_WRONLY | (text ? _O_TEXT : _O_BINARY), _S_IREAD | _S_IWRITE);
    if (descriptor < 0)
        return nullptr;
    FILE* file = _fdopen(descriptor, text ? "w" : "wb");
    if (!file)
        _close(descriptor);
#else
    (void)text;  // POSIX writes text and binary alike
    int descriptor = open(path, O_CREAT | O_EXCL | O_WRONLY, 0666);
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, "w");
    if (!file)
        close(descriptor);
#endif
    // The descriptor was opened but got no stream. The empty file is this call's own, and no
    // ledger knows it yet, so it is removed here.
    if (!file)
        remove(path);
    return file;
}

bool NumberedName(const char* name, uint32_t number, char* out, uint32_t capacity) {
    // Only the last dot counts: "A.B.DAT" with 3 gives "A.B~3.DAT", and "README" gives "README~3".
    // The name must come without its directory, or a dot in a folder name could be taken for the
    // extension.
    const char* dot = strrchr(name, '.');
    int stem = static_cast<int>(dot ? dot - name : strlen(name));
    int length = snprintf(out, capacity, "%.*s~%u%s", stem, name, number, dot ? dot : "");
    return length > 0 && static_cast<uint32_t>(length) < capacity;
}

void OutputFiles::ReserveRtfNames(const OutputNames* names, bool split) {
    // The pointer is kept, not the names, so the OutputNames must outlive the calls that ask
    // Taken. ReserveName keeps its pointer in the same way.
    rtfNames_ = names;
    rtfSplit_ = split;
}

bool OutputFiles::Taken(const char* path) const {
    // For a replaced output this compares the final name, not that of its temporary.
    for (uint32_t i = 0; i < entries_.Count(); ++i)
        if (SameName(pool_.At(entries_[i].path), path))
            return true;
    if (reserved_ && SameName(reserved_, path))
        return true;
    if (!rtfNames_)
        return false;
    if (!rtfSplit_) {
        char rtf[kMaxOutputName];
        RtfFileName(*rtfNames_, false, 1, rtf, sizeof rtf);
        return SameName(rtf, path);
    }
    // base + number + ".RTF", for any number.
    size_t base = strlen(rtfNames_->base);
    if (strlen(path) <= base || !SameName(path + strlen(path) - 4, ".RTF"))
        return false;
    char head[kMaxOutputName];
    snprintf(head, sizeof head, "%.*s", static_cast<int>(base), path);
    if (!SameName(head, rtfNames_->base))
        return false;
    // What lies between base and extension must be digits alone. With the base "MANUAL",
    // "manual12.rtf" leaves "12" and is taken; "MANUAL.RTF" leaves nothing and is free, since
    // split files carry a number.
    const char* digits = path + base;
    const char* end = path + strlen(path) - 4;
    if (digits == end)
        return false;
    for (const char* c = digits; c < end; ++c)
        if (!isdigit(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// Both strings must be in the pool and the entry in the table before this answers true. On false
// the caller deletes its file at once, because Discard would not find it.
bool OutputFiles::Remember(const char* path, const char* temporary) {
    Entry entry = {pool_.Add(path, static_cast<uint32_t>(strlen(path))), kNone};
    if (temporary)
        entry.temporary = pool_.Add(temporary, static_cast<uint32_t>(strlen(temporary)));
    return entry.path != kNone && (!temporary || entry.temporary != kNone) && entries_.Append(entry);
}

FILE* OutputFiles::CreateNamed(const char* directory, const char* wanted, bool text, char* made,
                               uint32_t capacity) {
    for (uint32_t number = 0; number <= kMaxNumber; ++number) {
        char name[kMaxOutputName];
        if (!CandidateName(wanted, number, name, sizeof name))
            return nullptr;
        char path[kMaxOutputName];
        int length = snprintf(path, sizeof path, "%s%s", directory, name);
        // The length is checked against the caller's buffer before anything is created, so `made`
        // later holds the whole name and not a cut one.
        if (length < 0 || static_cast<uint32_t>(length) >= sizeof path || strlen(name) >= capacity)
            return nullptr;
        // Asked before the disk, since a reserved RTF or report name may have no file yet that
        // would make the creation fail.
        if (Taken(directory[0] ? path : name))
            continue;
        FILE* file = CreateNewFile(path, text);
        if (!file) {
            // A name some file holds is passed over; any other failure
            // (a read-only folder, a bad name) is final.
            if (Exists(path))
                continue;
            return nullptr;
        }
        if (!Remember(path, nullptr)) {
            fclose(file);
            remove(path);
            return nullptr;
        }
        snprintf(made, capacity, "%s", name);
        return file;
    }
    return nullptr;
}

FILE* OutputFiles::CreateOutput(const char* path, bool text) {
    // The null device is not entered in the ledger, so neither Commit nor Discard tries to rename
    // or remove it.
    if (strcmp(path, kNullDevice) == 0)
        return fopen(path, text ? "w" : "wb");
    // Without this test a directory would pass for an old file further down, and Commit would
    // rename it aside.
    if (IsDirectory(path))
        return nullptr;
    FILE* file = CreateNewFile(path, text);
    if (file) {
        if (Remember(path, nullptr))
            return file;
        fclose(file);
        remove(path);
        return nullptr;
    }
    if (!Exists(path))
        return nullptr;
    // A file holds the name: the new one is written beside it.
    for (uint32_t attempt = 0; attempt <= kMaxNumber; ++attempt) {
        char temporary[kMaxOutputName];
        // The temporary shares the directory of `path`, so Commit's rename stays on one volume. If
        // the free name is taken between this search and the creation, the loop searches again.
        if (!FreeNameBeside(path, kReplacementName, temporary, sizeof temporary))
            return nullptr;
        file = CreateNewFile(temporary, text);
        if (!file) {
            if (Exists(temporary))
                continue;
            return nullptr;
        }
        if (Remember(path, temporary))
            return file;
        fclose(file);
        remove(temporary);
        return nullptr;
    }
    return nullptr;
}

// The streams must be closed before this, as Windows does not rename a file the C runtime still
// has open. One failure does not stop the loop: the other outputs are still put in place.
bool OutputFiles::Commit(const char** failed) {
    *failed = nullptr;
    bool all = true;
    for (uint32_t i = 0; i < entries_.Count(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.temporary == kNone)
            continue;
        const char* path = pool_.At(entry.path);
        const char* temporary = pool_.At(entry.temporary);
        // The old file goes aside first and comes back when the new one
        // cannot take its place, so one of them always holds the name.
        char aside[kMaxOutputName];
        bool placed = false;
        // The C runtime's rename on Windows refuses a target that exists, so the old file has to
        // leave the name before the new one can take it.
        if (FreeNameBeside(path, kAsideName, aside, sizeof aside) && rename(path, aside) == 0) {
            placed = rename(temporary, path) == 0;
            if (placed)
                remove(aside);
            else
                rename(aside, path);
        }
        if (!placed) {
            remove(temporary);
            if (all) {
                // Only the first failure is reported. The name is copied into a member because the
                // pool that holds `path` is cleared before the return.
                snprintf(failedName_, sizeof failedName_, "%s", path);
                *failed = failedName_;
            }
            all = false;
        }
    }
    entries_.Clear();
    pool_.Clear();
    return all;
}

void OutputFiles::Discard() {
    for (uint32_t i = 0; i < entries_.Count(); ++i) {
        const Entry& entry = entries_[i];
        // When there is a temporary, `path` is still the user's old file, so only the temporary
        // goes.
        remove(pool_.At(entry.temporary != kNone ? entry.temporary : entry.path));
    }
    entries_.Clear();
    pool_.Clear();
}

NamedWrite WriteNamedFile(OutputFiles* files, const char* directory, const char* wanted, const uint8_t* data,
                          uint32_t size, char* made, uint32_t capacity) {
    // Stands in when there is no ledger: it gives the same exclusive creation and numbering, but
    // knows no reserved names and is forgotten on return, which leaves the file on disk.
    OutputFiles alone;
    FILE* file = (files ? files : &alone)->CreateNamed(directory, wanted, false, made, capacity);
    if (!file)
        return kNamedNotCreated;
    bool written = fwrite(data, 1, size, file) == size;
    // Buffered bytes may reach the disk only at the close, so a full disk can show here even after
    // fwrite took all the data.
    if (fclose(file) != 0)
        written = false;
    return written ? kNamedWritten : kNamedWriteFailed;
}
