/*
 * Writes the sections of the help project from the |SYSTEM records, the internal files and the
 * context map. WriteProjectOptions must come first, as it opens [options] and gathers the
 * secondary window names for later steps. The bitmap and baggage sections extract files as they go
 * and list the names these really got. Text from the help file passes through WriteLineValue,
 * which keeps each value on one line.
 */
#include "corvex/writer/help_project.h"

#include <cstring>

#include "corvex/pictures/help_pictures.h"
#include "corvex/reader/help_contexts.h"
#include "corvex/reader/help_system.h"
#include "corvex/writer/output_files.h"
#include "corvex/writer/output_names.h"
#include "foundation/system/byte_order.h"

namespace {

// Byte offsets in a window record. The fields follow one another: the name takes 12 to 20, the
// caption 21 to 71, four 16-bit places 72 to 79 and the maximise value 80 to 81, right before the
// colour at 82.
constexpr uint32_t kWindowNameOffset = 12;
constexpr uint32_t kWindowNameSize = 9;
constexpr uint32_t kWindowCaptionOffset = 21;
constexpr uint32_t kWindowCaptionSize = 51;
constexpr uint32_t kWindowPlaceOffset = 72;
constexpr uint32_t kWindowColourOffset = 82;
constexpr uint32_t kWindowRegionColourOffset = 86;
constexpr uint16_t kWindowPlaceFlags = kWindowX | kWindowY | kWindowWidth | kWindowHeight;

// The contents record names a topic offset; the context within this many
// bytes of it is the contents topic.
constexpr uint32_t kContentsNear = 5;
// The group record's text goes on this many characters after its '.'.
constexpr uint32_t kGroupSkip = 5;
constexpr uint32_t kNameCapacity = kMaxOutputName;

enum CompressFlags : uint16_t { kCompressNone = 0, kCompressHigh = 4 };

const char* CompressLevel(uint16_t flags) {
    if (flags == kCompressNone) return "FALSE";
    if (flags == kCompressHigh) return "HIGH";
    return "MEDIUM";
}

uint32_t TextLength(const uint8_t* data, uint32_t size) {
    uint32_t length = 0;
    while (length < size && data[length]) ++length;
    return length;
}

void WriteLabelledLine(FILE* file, const char* label, const uint8_t* data, uint32_t size) {
    fputs(label, file);
    WriteLineValue(file, data, size);
    fputc('\n', file);
}

// The section opens with the first record of its kind.
void OpenSectionOnce(FILE* file, const char* header, bool* opened) {
    if (!*opened) fputs(header, file);
    *opened = true;
}

// Splits the text at its first '.': "abc.wxyzdef" becomes "Group=abc, def", since the dot is at 3
// and the rest starts at 3 + 5 = 8. A text that ends before that point leaves nothing after the
// comma, and one without a dot is written whole.
void WriteGroupLine(FILE* file, const uint8_t* data, uint32_t size) {
    uint32_t length = TextLength(data, size);
    const uint8_t* dot = static_cast<const uint8_t*>(memchr(data, '.', length));
    fputs("Group=", file);
    if (!dot) {
        WriteLineValue(file, data, length);
    } else {
        uint32_t head = static_cast<uint32_t>(dot - data);
        WriteLineValue(file, data, head);
        fputs(", ", file);
        uint32_t rest = head + kGroupSkip;
        if (rest < length) WriteLineValue(file, data + rest, length - rest);
    }
    fputc('\n', file);
}

void WriteContentsLine(ConverterContext* context, FILE* file, const uint8_t* data, uint32_t size) {
    // A record too short for a 32-bit offset gives no line, and neither does an offset with no
    // context near it.
    if (size < 4) return;
    uint32_t offset = ReadLe32(data);
    // Both ends are held to the 32-bit range. Offset 100 searches 95 to 105, offset 3 searches 0
    // to 8.
    uint32_t first = offset > kContentsNear ? offset - kContentsNear : 0;
    uint32_t last = offset > UINT32_MAX - kContentsNear ? UINT32_MAX : offset + kContentsNear;
    char name[kMaxContextName + 1];
    if (ContextForRange(context, first, last, name)) {
        fputs("Contents=", file);
        WriteLineValue(file, reinterpret_cast<const uint8_t*>(name), sizeof name);
        fputc('\n', file);
    }
}

void WarnCannotCreate(ConverterContext* context, const char* name) {
    HelpMessage message = {kMessageCannotCreate, 0, 0, name};
    context->report->Warning(message);
}

// A file the help file brings, created new in the current directory under
// its own name or, when that is taken, a numbered form of it, which `made`
// gets. One that cannot be created is passed over with a warning (false);
// a failed write (a full disk) is fatal.
HelpStatus WriteOwnFile(ConverterContext* context, const char* wanted, const uint8_t* data, uint32_t size,
                        char* made, uint32_t capacity, bool* written) {
    *written = false;
    switch (WriteNamedFile(context->outputs, "", wanted, data, size, made, capacity)) {
    case kNamedWritten:
        *written = true;
        return kHelpOk;
    case kNamedNotCreated:
        WarnCannotCreate(context, wanted);
        return kHelpOk;
    default: {
        // The message names the file that was being written, which may be the numbered form and
        // not the wanted name.
        HelpMessage message = {kMessageCannotWrite, 0, 0, made};
        context->report->Fatal(message);
        return kHelpFatal;
    }
    }
}

HelpStatus WriteIcon(ConverterContext* context, FILE* project, const uint8_t* data, uint32_t size) {
    char name[kNameCapacity];
    bool written;
    if (WriteOwnFile(context, kIconFile, data, size, name, sizeof name, &written) != kHelpOk)
        return kHelpFatal;
    // The line gives the name the icon file really got. An icon that could not be created gets no
    // line, and the project goes on without it.
    if (written)
        fprintf(project, "ICON=%s\n", name);
    return kHelpOk;
}

// The records whose lines are options of the help compiler: they belong
// under [options] wherever they stand in |SYSTEM.
bool IsOptionRecord(uint16_t type) {
    // This list and the switch in WriteOptionRecord belong together: a type added only here would
    // come out there as a citation, which is the default case.
    switch (type) {
    case kSystemTitle:
    case kSystemCopyright:
    case kSystemContents:
    case kSystemIcon:
    case kSystemCitation:
        return true;
    default:
        return false;
    }
}

HelpStatus WriteOptionRecord(ConverterContext* context, FILE* project, bool forPrint, const uint8_t* data,
                             uint32_t size, uint16_t type) {
    switch (type) {
    case kSystemTitle:
        if (TextLength(data, size)) WriteLabelledLine(project, "Title=", data, size);
        break;
    case kSystemCopyright:
        if (TextLength(data, size) > 2) WriteLabelledLine(project, "CopyRight=", data, size);
        break;
    case kSystemContents:
        WriteContentsLine(context, project, data, size);
        break;
    case kSystemIcon:
        // Printing output has no use for the icon, so no file is created for it.
        if (!forPrint) return WriteIcon(context, project, data, size);
        break;
    default:
        WriteLabelledLine(project, "Citation= ", data, size);
        break;
    }
    return kHelpOk;
}

// The section of its own a record type has, in the order they are written.
struct RecordSection {
    uint16_t type;
    const char* header;
};
// The order of the rows is the order of the sections in the project. A new row also needs a branch
// in WriteSectionRecord, where every type but macro and window is written as a group.
const RecordSection kRecordSections[] = {
    {kSystemMacro, "\n[Config]\n"},
    {kSystemWindow, "\n[Windows]\n"},
    {kSystemGroups, "\n[GROUPS]\n"},
};

void WriteSectionRecord(FILE* project, const uint8_t* data, uint32_t size, uint16_t type, SecondaryWindows* windows) {
    if (type == kSystemMacro)
        WriteLabelledLine(project, "", data, size);
    else if (type == kSystemWindow)
        WriteWindowLine(project, data, size, windows);
    else
        WriteGroupLine(project, data, size);
}

}  // namespace

// Stops at the first NUL or at size, so callers may pass a whole fixed array. Control characters
// become spaces one for one, because a line break inside a value would start a new line of the
// project: "A\r\nB" comes out as A, two spaces and B.
void WriteLineValue(FILE* file, const uint8_t* data, uint32_t size) {
    for (uint32_t i = 0; i < size && data[i]; ++i)
        fputc(data[i] < 0x20 || data[i] == 0x7F ? ' ' : data[i], file);
}

// Writes one line in which every field keeps its comma even when its flag is not set, so the
// position tells what a value is. A window "main" with the caption "Help", x 10 and y 20 and
// nothing else gives main="Help",(10,20,,),,, and the line end.
void WriteWindowLine(FILE* file, const uint8_t* data, uint32_t size, SecondaryWindows* windows) {
    // A short record is filled up with zeros, so the fixed offsets below can be read whatever its
    // size, and a missing field reads as 0. Bytes past the known size are ignored.
    uint8_t record[kWindowRecordSize] = {};
    memcpy(record, data, size < kWindowRecordSize ? size : kWindowRecordSize);
    uint16_t flags = ReadLe16(record);
    const uint8_t* name = record + kWindowNameOffset;
    WriteLineValue(file, name, kWindowNameSize);
    fputc('=', file);
    if (flags & kWindowName) {
        // The name goes into the pool by length, as its 9 bytes need not hold a NUL. The pool
        // answers UINT32_MAX when it could not take the name.
        uint32_t at = windows->pool.Add(reinterpret_cast<const char*>(name), TextLength(name, kWindowNameSize));
        if (at != UINT32_MAX) windows->names.Append(at);
    }
    if (flags & kWindowCaption) {
        fputc('"', file);
        WriteLineValue(file, record + kWindowCaptionOffset, kWindowCaptionSize);
        fputc('"', file);
    }
    fputc(',', file);
    if (flags & kWindowPlaceFlags) {
        static const uint16_t kPlaceFlags[] = {kWindowX, kWindowY, kWindowWidth, kWindowHeight};
        fputc('(', file);
        for (uint32_t i = 0; i < 4; ++i) {
            if (i) fputc(',', file);
            // The values are signed 16-bit numbers, so 0xFFFF is written as -1. The four lie two
            // bytes apart, which puts the height at 72 + 6 = 78.
            if (flags & kPlaceFlags[i])
                fprintf(file, "%d", static_cast<int16_t>(ReadLe16(record + kWindowPlaceOffset + 2 * i)));
        }
        fputc(')', file);
    }
    fputc(',', file);
    if (flags & kWindowMaximise)
        fprintf(file, "%d", static_cast<int16_t>(ReadLe16(record + kWindowPlaceOffset + 8)));
    fputc(',', file);
    if (flags & kWindowColour) {
        const uint8_t* rgb = record + kWindowColourOffset;
        fprintf(file, "(%d,%d,%d)", rgb[0], rgb[1], rgb[2]);
    }
    fputc(',', file);
    if (flags & kWindowRegionColour) {
        const uint8_t* rgb = record + kWindowRegionColourOffset;
        fprintf(file, "(%d,%d,%d)", rgb[0], rgb[1], rgb[2]);
    }
    fputc('\n', file);
}

HelpStatus WriteProjectOptions(ConverterContext* context, FILE* project, bool forPrint, SecondaryWindows* windows) {
    fprintf(project, "[options]\nCompress=%s\n", CompressLevel(context->system.flags));
    SystemRecords records;
    if (ReadSystemRecords(context, &records) != kHelpOk) return kHelpFatal;
    // HC30 files have no records to walk, so the title is all that follows the Compress line. The
    // whole array can be passed, as the value ends at its NUL.
    if (context->hc30) {
        SystemTexts texts;
        if (ReadSystemTexts(context, &texts) != kHelpOk) return kHelpFatal;
        WriteLabelledLine(project, "Title=", reinterpret_cast<const uint8_t*>(texts.title), sizeof texts.title);
        return kHelpOk;
    }
    const uint8_t* base = records.data.Data();
    // The option records get a pass of their own, because [options] is still the open section.
    // Once another section header is written, a title found later in |SYSTEM would land under the
    // wrong one.
    for (uint32_t i = 0; i < records.records.Count(); ++i) {
        const SystemRecord& record = records.records[i];
        if (IsOptionRecord(record.type) &&
            WriteOptionRecord(context, project, forPrint, base + record.offset, record.size, record.type) != kHelpOk)
            return kHelpFatal;
    }
    // Each section opens with the first record of its kind.
    for (const RecordSection& section : kRecordSections) {
        bool opened = false;
        // Each section goes through all records again, so records of one type are gathered under
        // one header and keep their order in the file. A type that does not occur leaves no
        // header.
        for (uint32_t i = 0; i < records.records.Count(); ++i) {
            const SystemRecord& record = records.records[i];
            if (record.type != section.type) continue;
            OpenSectionOnce(project, section.header, &opened);
            WriteSectionRecord(project, base + record.offset, record.size, record.type, windows);
        }
    }
    return kHelpOk;
}

namespace {

// An internal file's name after an optional '|'.
const char* PlainName(const InternalFile& file) {
    return file.name[0] == '|' ? file.name + 1 : file.name;
}

// Takes both "bm0" and "|bm0". IsBaggage turns down both as well, so no file is listed in two
// sections, while a name such as "|TOPIC" belongs to neither.
bool IsPicture(const InternalFile& file) {
    return strncmp(PlainName(file), "bm", 2) == 0;
}

bool IsBaggage(const InternalFile& file) {
    return file.name[0] != '|' && strncmp(file.name, "bm", 2) != 0;
}

}  // namespace

HelpStatus WriteBitmapsSection(ConverterContext* context, FILE* project) {
    fputs("\n[Bitmaps]\n", project);
    uint32_t count = context->files.Count();
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsPicture(context->files[i])) continue;
        // Pictures take up the first 40 steps of the progress: number 5 of 10 reports 20. The
        // baggage then reports 41 to 43 and the map 47 to 49.
        context->report->Progress(kPhaseBitmaps, static_cast<int>(i * 40 / count));
        char name[kMaxOutputName];
        if (ExtractPictureFile(context, &context->files[i], name, sizeof name) != kHelpOk) return kHelpFatal;
        // An empty name means there is no file to list for this picture, which is not an error.
        if (name[0]) fprintf(project, "%s\n", name);
    }
    return kHelpOk;
}

HelpStatus WriteBaggageSection(ConverterContext* context, FILE* project) {
    fputs("\n[Baggage]\n", project);
    uint32_t count = context->files.Count();
    for (uint32_t i = 0; i < count; ++i) {
        const InternalFile& file = context->files[i];
        if (!IsBaggage(file)) continue;
        context->report->Progress(kPhaseBaggage, static_cast<int>(41 + 3 * i / count));
        HelpBytes data;
        if (LoadInternalFile(context, &file, &data) != kHelpOk) return kHelpFatal;
        char safe[kNameCapacity];
        // The name comes from the help file, so it is made fit for an output file before it is
        // used. WriteOwnFile may still number it, which is why the project line shows `name` and
        // not `safe`.
        SafeOutputName(file.name, safe, sizeof safe);
        char name[kNameCapacity];
        bool written;
        if (WriteOwnFile(context, safe, data.Data(), data.Size(), name, sizeof name, &written) != kHelpOk)
            return kHelpFatal;
        if (written) fprintf(project, "%s\n", name);
    }
    return kHelpOk;
}

namespace {

// HC30 files name a topic by its number. For others the table is searched from the start for an
// exact match of the offset, and the first entry found gives the name when several contexts share
// a topic.
bool MapEntryName(ConverterContext* context, uint32_t topicOffset, char* name) {
    if (context->hc30) return TopicNumberName(context, topicOffset, name);
    const ContextTables* tables = context->contexts;
    for (uint32_t i = 0; i < tables->contexts.Count(); ++i) {
        if (tables->contexts[i].topicOffset == topicOffset) {
            ContextNameForHash(context, tables->contexts[i].hash, name);
            return true;
        }
    }
    return false;
}

}  // namespace

HelpStatus WriteMapSection(ConverterContext* context, FILE* project) {
    // Without |CTXOMAP even the header is left out, unlike the bitmap and baggage headers, which
    // are written for empty sections too.
    if (!FindInternalFile(context, "|CTXOMAP")) return kHelpOk;
    if (ReadContextMap(context) != kHelpOk) return kHelpFatal;
    // The topic map has to be there before the loop, as the HC30 branch of MapEntryName works with
    // topic numbers.
    if (context->hc30 && ReadTopicMap(context) != kHelpOk) return kHelpFatal;
    fputs("\n[Map]\n", project);
    const HelpTable<MapEntry>& map = context->contexts->map;
    for (uint32_t i = 0; i < map.Count(); ++i) {
        context->report->Progress(kPhaseMap, static_cast<int>(47 + 3 * i / map.Count()));
        char name[kMaxContextName + 1];
        if (MapEntryName(context, map[i].topicOffset, name)) {
            fputs("#define ", project);
            WriteLineValue(project, reinterpret_cast<const uint8_t*>(name), sizeof name);
            fprintf(project, " %ld\n", static_cast<long>(map[i].number));
        } else {
            // An entry whose topic has no name costs only its own line: the offset is reported as
            // a warning and the rest of the map is still written.
            HelpMessage message = {kMessageMapLookupFailed, static_cast<long>(map[i].topicOffset), 0, nullptr};
            context->report->Warning(message);
        }
    }
    return kHelpOk;
}
