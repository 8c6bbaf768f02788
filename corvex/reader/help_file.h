#pragma once
// An opened WinHelp file: its directory of internal files, the |SYSTEM
// header and the tables the reader loads from it. OpenHelpFile checks every
// count, offset and size it reads against the internal file that holds it;
// damage is a fatal error reported once through HelpReport and returned as
// kHelpFatal, and the caller then closes the context.

#include <cstdint>

#include "corvex/reader/help_bytes.h"
#include "corvex/reader/help_messages.h"
#include "corvex/reader/help_source.h"

constexpr uint32_t kHelpFileMagic = 0x00035F3F;
constexpr uint32_t kHelpHeaderSize = 16;
constexpr uint32_t kInternalHeaderSize = 9;
constexpr uint16_t kDirectoryPageSize = 1024;
constexpr uint32_t kMaxInternalName = 59;

// Open flags: bit 15 probes (a wrong magic gives null, no fatal error, and
// no phrase tables are loaded).
constexpr uint32_t kOpenProbe = 0x8000;

// |SYSTEM minor versions.
constexpr uint16_t kMinorHc30 = 15;
constexpr uint16_t kMinorHc31 = 21;
constexpr uint16_t kMinorViewer = 27;
constexpr uint16_t kMinorHcrtf = 33;
constexpr uint16_t kSystemFlagsLz77 = 4;
constexpr uint16_t kSystemFlagsLz77Alt = 8;

struct InternalFile {
    uint32_t dataOffset;  // file offset of the data, after its 9-byte header
    uint32_t size;        // the used space
    char name[kMaxInternalName + 1];
};

struct SystemHeader {
    uint16_t magic;
    uint16_t minor;
    uint16_t major;
    int32_t date;
    uint16_t flags;
};

struct PhraseTables;
struct ContextTables;
struct KeywordTable;
struct PictureList;
class OutputFiles;

struct ConverterContext {
    uint32_t options = 0;
    HelpSource* source = nullptr;
    bool ownsSource = false;
    HelpReport* report = nullptr;
    HelpTable<InternalFile> files;
    SystemHeader system = {};
    bool hc30 = false;
    bool hcrtf = false;
    bool viewer = false;
    bool topicsCompressed = false;
    bool newFontDescriptors = false;
    PhraseTables* phrases = nullptr;
    ContextTables* contexts = nullptr;
    KeywordTable* keywords = nullptr;
    PictureList* pictures = nullptr;  // the extracted pictures by number
    OutputFiles* outputs = nullptr;   // the files the conversion writes, or null
};

// Opens the file at `path`. *out is null when the file cannot be opened (the
// caller reports) or, in probe mode, when it is not a help file.
HelpStatus OpenHelpFile(const char* path, uint32_t flags, HelpReport* report, ConverterContext** out);
// The same over any source; the context owns the source when `owns`.
HelpStatus OpenHelpSource(HelpSource* source, bool owns, uint32_t flags, HelpReport* report, ConverterContext** out);
void CloseHelpFile(ConverterContext* context);

// The internal file of that name, or null.
const InternalFile* FindInternalFile(const ConverterContext* context, const char* name);
// Reads the whole data of an internal file (its used space, which the
// directory reader checked against the file).
HelpStatus LoadInternalFile(ConverterContext* context, const InternalFile* file, HelpBytes* data);
// Finds and reads the internal file of that name; *file is null (and the
// status kHelpOk) when there is none.
HelpStatus LoadNamedFile(ConverterContext* context, const char* name, HelpBytes* data, const InternalFile** file);

// Reports the internal file as damaged, naming it (null: the directory of
// internal files), and returns kHelpFatal.
HelpStatus ReportDamage(ConverterContext* context, const InternalFile* file);
HelpStatus ReportNoMemory(ConverterContext* context);
