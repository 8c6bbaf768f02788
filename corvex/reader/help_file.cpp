/*
 * Opens a help file and builds the ConverterContext that the reader's other parts work on.
 * OpenHelpSource checks the magic number, reads the directory into context->files, takes the
 * version from |SYSTEM and, unless it is only probing, loads the phrases. The order matters
 * because internal files are found by searching the list the directory filled. Errors are reported
 * where they are found and travel up as kHelpFatal, and CloseHelpFile also clears up an open that
 * failed halfway.
 */
#include "corvex/reader/help_file.h"

#include <cstring>

#include "corvex/reader/byte_cursor.h"
#include "corvex/reader/help_btree.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_keywords.h"
#include "corvex/reader/help_phrases.h"
#include "foundation/system/byte_order.h"

namespace {

constexpr uint32_t kSystemHeaderSize = 12;
constexpr uint32_t kDirectoryOffsetField = 4;
constexpr int kDirectoryNotNamed = -1;

// status records a failure the visitor has already reported, so that ReadDirectory does not report
// it a second time.
struct DirectoryWalk {
    ConverterContext* context;
    HelpStatus status;
};

void ReportFatal(ConverterContext* context, HelpMessageId id, long number) {
    HelpMessage message = {id, number, 0, nullptr};
    context->report->Fatal(message);
}

// The internal file's header gives the size of its data, which must lie
// inside the help file.
bool ReadInternalHeader(ConverterContext* context, uint32_t offset, uint32_t* size) {
    uint8_t header[kInternalHeaderSize];
    if (!context->source->ReadAt(offset, header, sizeof header))
        return false;
    *size = ReadLe32(header + 4);
    uint32_t start = offset + kInternalHeaderSize;
    // Comparing with the space left avoids adding two values from the file, which could overflow.
    // The subtraction relies on ReadAt having refused a header that runs past the end of the
    // source.
    return *size <= context->source->Size() - start;
}

bool VisitDirectoryLeaf(void* state, const uint8_t* entries, uint32_t bytes, uint32_t count) {
    DirectoryWalk* walk = static_cast<DirectoryWalk*>(state);
    ConverterContext* context = walk->context;
    ByteCursor cursor = {entries, bytes};
    for (uint32_t i = 0; i < count; ++i) {
        // The index this file would get in the whole list, counted across leaves, so a damage
        // report can point to the entry.
        long number = static_cast<long>(context->files.Count());
        InternalFile file = {};
        // A second cursor limits the search for the NUL to kMaxInternalName + 1 bytes. A longer
        // name is therefore treated as damage and never reaches the memcpy below.
        ByteCursor name = {cursor.at, cursor.left < kMaxInternalName + 1 ? cursor.left : kMaxInternalName + 1};
        const char* text;
        uint32_t length;
        uint32_t offset;
        // The order follows the entry's layout: name, NUL, then offset. The main cursor has to
        // skip the name itself, because TakeString moved only the limited copy.
        if (!name.TakeString(&text, &length) || !cursor.Skip(length + 1) || !cursor.TakeU32(&offset) ||
            !ReadInternalHeader(context, offset, &file.size)) {
            ReportFatal(context, kMessageDamagedDirectory, number);
            walk->status = kHelpFatal;
            return false;
        }
        // The NUL is not copied; the record was zeroed above, and that ends the name.
        memcpy(file.name, text, length);
        file.dataOffset = offset + kInternalHeaderSize;
        if (!context->files.Append(file)) {
            walk->status = ReportNoMemory(context);
            return false;
        }
    }
    return true;
}

HelpStatus ReadDirectory(ConverterContext* context, uint32_t directoryOffset) {
    uint32_t size;
    if (!ReadInternalHeader(context, directoryOffset, &size))
        return ReportDamage(context, nullptr);
    HelpBytes data;
    if (!data.Allocate(size))
        return ReportNoMemory(context);
    if (!context->source->ReadAt(directoryOffset + kInternalHeaderSize, data.Data(), size))
        return ReportDamage(context, nullptr);
    DirectoryWalk walk = {context, kHelpOk};
    // The directory's pages are 1024 bytes whatever its header says.
    if (!WalkBtreeLeaves(data.Data(), data.Size(), kDirectoryPageSize, VisitDirectoryLeaf, &walk)) {
        // Still kHelpOk means the walk itself found the damage, in a page or a link, and nothing
        // has been reported yet.
        if (walk.status == kHelpOk)
            ReportDamage(context, nullptr);
        return kHelpFatal;
    }
    return kHelpOk;
}

// Null marks a version the reader does not accept. kMinorHc31 has no case because the caller
// handles it before asking.
const char* CompilerName(uint16_t minor) {
    switch (minor) {
    case kMinorHc30: return "HC30";
    case kMinorHcrtf: return "HCRTF (Windows NT/Windows 95)";
    case kMinorViewer: return "WMVC (Media Viewer)";
    default: return nullptr;
    }
}

HelpStatus ReadSystemHeader(ConverterContext* context) {
    const InternalFile* system = FindInternalFile(context, "|SYSTEM");
    uint8_t header[kSystemHeaderSize];
    if (!system || system->size < kSystemHeaderSize ||
        !context->source->ReadAt(system->dataOffset, header, sizeof header)) {
        ReportFatal(context, kMessageBadVersion, 0);
        return kHelpFatal;
    }
    SystemHeader& h = context->system;
    h.magic = ReadLe16(header);
    h.minor = ReadLe16(header + 2);
    h.major = ReadLe16(header + 4);
    h.date = static_cast<int32_t>(ReadLe32(header + 6));
    h.flags = ReadLe16(header + 10);
    // HC31 passes silently, the three named versions give a warning and go on, and any other minor
    // number ends the open.
    if (h.minor != kMinorHc31) {
        const char* name = CompilerName(h.minor);
        if (!name) {
            ReportFatal(context, kMessageBadVersion, h.minor);
            return kHelpFatal;
        }
        HelpMessage message = {kMessageCompilerNamed, 0, 0, name};
        context->report->Warning(message);
    }
    context->hc30 = h.minor == kMinorHc30;
    context->hcrtf = h.minor == kMinorHcrtf;
    context->viewer = h.minor == kMinorViewer;
    // The whole flags word is compared, not a single bit, so other combinations count as
    // uncompressed. For HC30 the flags are not consulted at all.
    context->topicsCompressed = !context->hc30 && (h.flags == kSystemFlagsLz77 || h.flags == kSystemFlagsLz77Alt);
    return kHelpOk;
}

}  // namespace

HelpStatus ReportDamage(ConverterContext* context, const InternalFile* file) {
    if (!file) {
        ReportFatal(context, kMessageDamagedDirectory, kDirectoryNotNamed);
        return kHelpFatal;
    }
    long number = kDirectoryNotNamed;
    // The entry is found by address, so file must point into context->files; a copy of the record
    // would be reported with number -1.
    for (uint32_t i = 0; i < context->files.Count(); ++i)
        if (&context->files[i] == file)
            number = static_cast<long>(i);
    HelpMessage message = {kMessageDamagedPart, number, 0, file->name};
    context->report->Fatal(message);
    return kHelpFatal;
}

HelpStatus ReportNoMemory(ConverterContext* context) {
    ReportFatal(context, kMessageNoMemory, 0);
    return kHelpFatal;
}

// The comparison is exact and respects case. The result points into context->files, so do not keep
// it across an Append.
const InternalFile* FindInternalFile(const ConverterContext* context, const char* name) {
    for (uint32_t i = 0; i < context->files.Count(); ++i)
        if (strcmp(context->files[i].name, name) == 0)
            return &context->files[i];
    return nullptr;
}

HelpStatus LoadInternalFile(ConverterContext* context, const InternalFile* file, HelpBytes* data) {
    if (!data->Allocate(file->size))
        return ReportNoMemory(context);
    if (!context->source->ReadAt(file->dataOffset, data->Data(), file->size))
        return ReportDamage(context, file);
    return kHelpOk;
}

// A missing internal file is not an error: the answer is kHelpOk with *file null and data
// untouched. Callers must test *file before using data.
HelpStatus LoadNamedFile(ConverterContext* context, const char* name, HelpBytes* data, const InternalFile** file) {
    *file = FindInternalFile(context, name);
    return *file ? LoadInternalFile(context, *file, data) : kHelpOk;
}

HelpStatus OpenHelpFile(const char* path, uint32_t flags, HelpReport* report, ConverterContext** out) {
    *out = nullptr;
    StdioHelpSource* source = StdioHelpSource::Open(path);
    // A path that cannot be opened gives kHelpOk without a report, so callers have to test *out as
    // well as the status.
    if (!source)
        return kHelpOk;
    return OpenHelpSource(source, true, flags, report, out);
}

// With owns true the source belongs to the context from the start and is deleted on failure too,
// so the caller must not use it after a failed open.
HelpStatus OpenHelpSource(HelpSource* source, bool owns, uint32_t flags, HelpReport* report, ConverterContext** out) {
    *out = nullptr;
    ConverterContext* context = new ConverterContext;
    context->source = source;
    context->ownsSource = owns;
    context->report = report;
    context->options = flags;
    uint8_t header[kHelpHeaderSize];
    if (!source->ReadAt(0, header, sizeof header) || ReadLe32(header) != kHelpFileMagic) {
        HelpStatus status = kHelpOk;
        // A probe of something that is not a help file ends quietly, with kHelpOk and *out null.
        // Damage found after this point is reported even when probing.
        if (!(flags & kOpenProbe)) {
            ReportFatal(context, kMessageBadMagic, 0);
            status = kHelpFatal;
        }
        CloseHelpFile(context);
        return status;
    }
    report->Progress(kPhaseDirectory, 0);
    HelpStatus status = ReadDirectory(context, ReadLe32(header + kDirectoryOffsetField));
    if (status == kHelpOk)
        status = ReadSystemHeader(context);
    if (status == kHelpOk && !(flags & kOpenProbe))
        status = LoadPhrases(context);
    // *out is set only after every step has succeeded, so a caller never receives a half-built
    // context.
    if (status != kHelpOk) {
        CloseHelpFile(context);
        return status;
    }
    *out = context;
    return kHelpOk;
}

void CloseHelpFile(ConverterContext* context) {
    if (!context)
        return;
    // These parts are reached through the context, so they go before it is deleted. They may never
    // have been loaded, since failed opens and probes end here as well.
    FreePhrases(context);
    FreeContextTables(context);
    FreeKeywords(context);
    // A source passed in with owns false stays with the caller, who must keep it alive until this
    // call.
    if (context->ownsSource)
        delete context->source;
    delete context;
}
