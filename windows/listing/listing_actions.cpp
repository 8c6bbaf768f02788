/*
 * Builds the text listing of a window's entries and sends it to the clipboard or into a command.
 * BuildListingText goes over the entries twice, first to measure the column widths and then to
 * write the lines, because a column's place depends on the widest text in the columns before it.
 * PutListingOnClipboard and RunListingAsCommand both start from that result and differ in who
 * keeps the lines. The memory test and the error message go through g_ListingServices, which is
 * filled in at program start.
 */
#include "windows/listing/listing_actions.h"

#include "app/commands/command.h"
#include "app/commands/command_runner.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/clipboard.h"
#include "foundation/text/text_table.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "ui/boxes/error_box.h"
#include "ui/input/listing_text.h"
#include "windows/filewindow/file_window.h"
#include "windows/listing/drop_files.h"
#include "windows/listing/listing_layout.h"
#include "windows/status/entry_counters.h"

ListingServices g_ListingServices;

namespace {

constexpr int kTextOk = 1;
constexpr int kTextDirectoryMarker = 562;
// Headings by ColumnCode: name, extension, size, attributes, the creation,
// modification and access dates and times, path.
constexpr int kHeadingTexts[kColumnCodeCount] = {0, 104, 494, 554, 555, 556, 557, 558, 559, 560, 561, 369};

void ShowListingError(int textId) { ShowErrorBox1(textId, kTextOk); }

bool Includes(const DirEntry& entry, bool all) { return all || IsMarkedState(entry.stateFlags); }

// One entry's texts for its line, kept while the line is written.
class EntryLine {
public:
    // The row holds pointers into the entry, its owner's path and dates_, so neither the row nor
    // this object may be used after the entry is gone.
    EntryLine(const DirEntry& entry, int32_t pathStart) {
        const DateTime* stamps[3] = {&entry.creationTime, &entry.lastWriteTime, &entry.lastAccessTime};
        for (int i = 0; i < 3; ++i) {
            // Dates land at 0, 2 and 4 and times at 1, 3 and 5, in the order creation,
            // modification, access; the layout code finds them by column code in this order.
            dates_[2 * i].Reset(stamps[i]->FormatDate());
            dates_[2 * i + 1].Reset(stamps[i]->FormatTime());
        }
        row_.name = entry.name.CStr();
        row_.nameLength = entry.name.GetLength();
        row_.isDirectory = entry.IsDirectory();
        row_.size = entry.size;
        row_.attributes = entry.attributes;
        for (int i = 0; i < kListingTimeTexts; ++i) row_.times[i] = dates_[i].CStr();
        row_.path = "";
        row_.pathLength = 0;
        if (entry.owner) {
            const FileNameString& path = entry.owner->GetPath();
            // With pathStart 8, an owner path of 11 characters shows its last 3, while the root
            // itself, with 7, keeps the empty path set above.
            if (path.GetLength() > pathStart) {
                row_.path = path.CStr() + pathStart;
                row_.pathLength = path.GetLength() - pathStart;
            }
        }
    }
    const ListingRow& Row() const { return row_; }

private:
    AutoString dates_[kListingTimeTexts];
    ListingRow row_ = {};
};

void AppendLine(CountedList* lines, const char* text, int32_t length) {
    lines->InsertAt(NewTrimmedString(text, length), lines->Count());
}

// The one empty line that stands for a listing memory could not hold.
CountedList* MemoryLowLines(CountedList* built) {
    // The built lines are freed first, so that the replacement line and the error box have memory
    // to work with.
    DeleteStringList(built);
    CountedList* lines = NewCountedList();
    AppendLine(lines, "", 0);
    g_ListingServices.showError(kTextListingMemoryLow);
    return lines;
}

}  // namespace

void ResetListingServices() {
    g_ListingServices.isMemoryLow = IsMemoryLow;
    g_ListingServices.showError = ShowListingError;
}

namespace {
// Its constructor sets the services during static initialization, so they hold usable functions
// before main begins.
struct DefaultsAtStart {
    DefaultsAtStart() { ResetListingServices(); }
} g_DefaultsAtStart;
}  // namespace

ListingText* BuildListingText(FileWindow& window, bool all) {
    const bool namesWhole = window.ListDisplay().namesWhole;
    // One more than the root's length skips the separator after the root path.
    const int32_t pathStart = window.GetRootPathLength() + 1;
    ListingWidths widths = LeastListingWidths();
    for (int32_t i = 0; i < window.GetEntryCount(); ++i) {
        const DirEntry* entry = window.GetEntryAt(i);
        if (!entry || !Includes(*entry, all)) continue;
        // The temporary EntryLine lives to the end of this statement, which keeps the texts behind
        // Row() valid during the call.
        MeasureListingRow(EntryLine(*entry, pathStart).Row(), namesWhole, &widths);
    }
    ListingColumns columns;
    PlanListingColumns(window.ListLayout(), widths, &columns);
    // One buffer serves every row and the header in turn; lineRoom includes the terminating zero.
    char* buffer = new char[columns.lineRoom];

    CountedList* lines = NewCountedList();
    bool memoryLow = false;
    const char* marker = GetText(kTextDirectoryMarker).CStr();
    for (int32_t i = 0; i < window.GetEntryCount() && !memoryLow; ++i) {
        const DirEntry* entry = window.GetEntryAt(i);
        if (!entry || !Includes(*entry, all)) continue;
        const int32_t length = WriteListingRow(columns, EntryLine(*entry, pathStart).Row(), namesWhole, marker, buffer);
        AppendLine(lines, buffer, length);
        // Tested after each line, so a long listing stops at the first line that leaves memory
        // low.
        memoryLow = g_ListingServices.isMemoryLow();
    }
    if (memoryLow) {
        delete[] buffer;
        // The column positions and widths are given as absent, since the one remaining line has no
        // columns.
        return NewListingText(MemoryLowLines(lines), kListingNoColumn, kListingNoColumn, kListingNoColumn, 0, 0);
    }
    ListingHeadings headings = {};
    for (int32_t code = 0; code < kColumnCodeCount; ++code)
        headings.texts[code] = kHeadingTexts[code] ? GetText(kHeadingTexts[code]).CStr() : "";
    AppendLine(lines, "", 0);
    // The header is written last but put in front, so 3 entries give 5 lines: header, entries,
    // empty line. Both arguments refer to the same buffer, which is filled before NewTrimmedString
    // is called.
    lines->InsertAt(NewTrimmedString(buffer, WriteListingHeader(columns, headings, buffer)), 0);
    delete[] buffer;
    return NewListingText(lines, columns.nameColumn, columns.extensionColumn, columns.markerColumn,
                          columns.nameWidth, columns.extensionWidth);
}

void PutListingOnClipboard(FileWindow& window, bool all) {
    ListingText* listing = BuildListingText(window, all);
    // For a window showing a container's contents the drop-file block is null, and the text is
    // passed without it.
    WriteClipboardLines(listing->lines, false, MakeDropFiles(window, all));
    DeleteListingText(listing);
}

void RunListingAsCommand(FileWindow& window, int32_t kind, bool all) {
    ListingText* listing = BuildListingText(window, all);
    // Taking the lines out first lets them survive the deletion of the listing.
    CountedList* lines = listing->TakeLines();
    DeleteListingText(listing);
    Command* command = nullptr;
    // The two kinds for lines get them at creation; for others, such as kCommandEditor, the
    // command is made first and SetTextLines adds them.
    if (kind == kCommandEditLines || kind == kCommandPrintLines) {
        command = Command::NewWithLines(kind, lines);
    } else {
        command = Command::NewWithLines(kind, nullptr);
        command->SetTextLines(lines);
    }
    StartCommand(command);
}
