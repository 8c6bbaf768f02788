#pragma once
// The files one conversion writes, kept in one ledger so that the run
// never destroys a file it did not make and leaves nothing behind when it
// fails.
//
// - Files the help file names (baggage files, the icon, pictures) are
//   created new (never opened over an existing file): a name that a file
//   already holds (the help file being read among them), that this run has
//   written or will write (its RTF files), gets "~1", "~2", ... before its
//   extension, and the caller lists the name it got.
// - The outputs of fixed name (the project, the RTF files, the
//   localisation text) are created new when their name is free; when a
//   file holds it, the run writes a new file beside it, which takes the
//   old one's place only when the whole run has ended well (Commit).
// - After a fatal error Discard removes every file the run created, and
//   the user's files stay as they were.
//
// Plain C runtime calls only (no windows.h): the exclusive creation is
// open() with O_CREAT | O_EXCL, which Windows carries out as CREATE_NEW.

#include <cstdint>
#include <cstdio>

#include "corvex/reader/help_bytes.h"
#include "corvex/writer/output_names.h"
#include "corvex/writer/rtf_output.h"

// Creates a new file (text or binary) for writing; null when a file or
// directory holds the name or it cannot be created.
FILE* CreateNewFile(const char* path, bool text);

// `name` with "~n" before its last extension ("A.DAT", 2 gives
// "A~2.DAT"); false when it does not fit.
bool NumberedName(const char* name, uint32_t number, char* out, uint32_t capacity);

class OutputFiles;

enum NamedWrite { kNamedWritten, kNamedNotCreated, kNamedWriteFailed };

// Writes `data` as a file the help file names (OutputFiles::CreateNamed;
// `files` may be null for a run without a ledger). A file that was
// created but not written whole stays in the ledger for Discard.
NamedWrite WriteNamedFile(OutputFiles* files, const char* directory, const char* wanted, const uint8_t* data,
                          uint32_t size, char* made, uint32_t capacity);

class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // The RTF files the run writes later take their names from `names`:
    // those names count as taken from now on.
    void ReserveRtfNames(const OutputNames* names, bool split);
    // Another name the caller writes after the run (its report file).
    void ReserveName(const char* name) { reserved_ = name; }

    // A file the help file names, created new in `directory` ("" for the
    // current directory, else a path ending in a separator) under
    // `wanted` or the first free numbered form of it; `made` gets the name
    // chosen (without the directory). Null when none could be created.
    FILE* CreateNamed(const char* directory, const char* wanted, bool text, char* made, uint32_t capacity);

    // An output of fixed name (see above); null when it cannot be created
    // (a directory holds the name, the folder is read-only, ...). The null
    // device is opened as it is.
    FILE* CreateOutput(const char* path, bool text);

    // Puts the new outputs in place of the files they replace. False when
    // one could not take its place: its old file is then kept, and
    // `failed` names it.
    bool Commit(const char** failed);
    // Removes every file the run created (after a fatal error).
    void Discard();

    // The free space the RTF output may take (0: no limit); the RTF files
    // count what they write against it.
    void LimitBytes(uint64_t bytes) { budget_.limit = bytes; }
    OutputBudget* Budget() { return &budget_; }

private:
    struct Entry {
        uint32_t path;       // the name the file has or will have
        uint32_t temporary;  // the new file beside an existing one, or kNone
    };
    static constexpr uint32_t kNone = UINT32_MAX;

    bool Taken(const char* path) const;
    bool Remember(const char* path, const char* temporary);

    HelpTable<Entry> entries_;
    HelpStringPool pool_;
    const OutputNames* rtfNames_ = nullptr;
    bool rtfSplit_ = false;
    const char* reserved_ = nullptr;
    OutputBudget budget_;
    char failedName_[kMaxOutputName] = {};
};
