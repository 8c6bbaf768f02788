/*
 * Turns blocks from other programs into lists of strings. For drop files, ReadDropFileList locks
 * the block and passes its bytes and size to ReadDropFileBytes, which runs the record reader with
 * TakeName and WideToAnsi as its sink, the list under construction being the context. Text goes
 * through LinesFromTextBlock instead and is converted from OEM when asked.
 */
#include "app/dragdrop/formats/foreign_blocks.h"

#include "app/dragdrop/formats/drop_file_records.h"
#include "foundation/containers/container_cleanup.h"
#include "foundation/containers/counted_list.h"
#include "foundation/containers/line_list.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/text/rc_string.h"

namespace {

// A path longer than a string can count is no path.
constexpr size_t kMaxNameLength = 0x7FFFFFF;

bool TakeName(void* context, const char* name, size_t length) {
    if (length > kMaxNameLength) return false;
    auto* paths = static_cast<CountedList*>(context);
    // OperatorNew yields raw memory, so InitBuffer must set up the string before it joins the
    // list.
    auto* path = static_cast<RcString*>(OperatorNew(sizeof(RcString)));
    path->InitBuffer(name, int32_t(length));
    // Inserting at the current count appends, which keeps the block's order.
    paths->InsertAt(path, paths->Count());
    return true;
}

// A character the ANSI code page cannot hold would turn into another name.
int64_t WideToAnsi(void*, const uint16_t* units, size_t count, char* out, size_t outSize) {
    // The system call counts in int. The output size can overflow first: 0x40000000 units fit, but
    // their buffer of 0x80000001 bytes does not.
    if (count > size_t(INT32_MAX) || outSize > size_t(INT32_MAX)) return -1;
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const WCHAR*>(units), int(count), out,
                                           int(outSize), nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return -1;
    return length;
}

}  // namespace

CountedList* ReadDropFileBytes(const void* block, size_t size) {
    CountedList* paths = NewCountedList();
    const DropFileNameSink sink = {paths, TakeName, WideToAnsi};
    // All or nothing: if two names are read and the third has no end, the two already in the list
    // are deleted with it and the caller gets null.
    if (ReadDropFileNames(block, size, sink) != kDropFilesRead) {
        DeleteStringList(paths);
        return nullptr;
    }
    return paths;
}

CountedList* ReadDropFileList(HGLOBAL block) {
    if (!block) return nullptr;
    const SIZE_T size = GlobalSize(block);
    const void* bytes = GlobalLock(block);
    if (!bytes) return nullptr;
    CountedList* paths = ReadDropFileBytes(bytes, size_t(size));
    GlobalUnlock(block);
    return paths;
}

CountedList* ReadDroppedTextLines(HGLOBAL block, bool oem) {
    CountedList* lines = LinesFromTextBlock(block, 0, kDroppedTextColumns, kDroppedTextTabWidth);
    // An unreadable block gives no list, and then there is nothing to convert.
    if (lines && oem) LinesOemToAnsi(lines);
    return lines;
}
