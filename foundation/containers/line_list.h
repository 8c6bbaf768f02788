#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/containers/counted_list.h"
#include "foundation/text/rc_string.h"
// Line lists: counted lists whose elements are RcString* lines, as the
// editor, the viewer, menus and the clipboard exchange them. The list owns
// its lines; DeleteStringList (container_cleanup.h) frees both.

// The lines joined with the list separator (text 157); the empty text for
// an empty or null list. A new reference the caller releases.
RcString JoinLines(const CountedList* lines);

// Every line converted in place between the ANSI and OEM code pages.
void LinesAnsiToOem(CountedList* lines);
void LinesOemToAnsi(CountedList* lines);

// Splits a text held in a global memory block into lines laid out in display
// columns. Lines end at CR LF; a NUL or the end of the block ends the text
// (the block need not hold a NUL). Columns count from startColumn on the
// first line and from 0 on the others; a tab advances to the next multiple
// of tabWidth with blanks, other control characters show as a blank. A line
// that reaches maxColumn continues in the next element; the blanks of a tab
// that crosses maxColumn go on at the start of the continuation. Null when
// the block cannot be read, or when memory runs low (task error
// kErrOutOfMemory); the caller frees the list with DeleteStringList.
CountedList* LinesFromTextBlock(HGLOBAL block, int32_t startColumn, int32_t maxColumn,
                                int32_t tabWidth);
// The same over bytes in memory; reads at most size bytes.
CountedList* LinesFromText(const char* text, size_t size, int32_t startColumn, int32_t maxColumn,
                           int32_t tabWidth);

// Writes the lines after headerSize bytes of a block: separated by CR LF and
// ended by a NUL, or with nulSeparated each followed by a NUL and one more
// NUL at the end; an empty list gives two NUL bytes. Without a block a new
// shareable one is made (its header zeroed); a given block must be large
// enough. Returns the block unlocked, or null (the given block is then left
// as it was; a new one is not made) for a null list or a negative header,
// when it is too small, or when too much text was asked for or memory cannot
// be had (task error kErrOutOfMemory).
HGLOBAL LinesToTextBlock(const CountedList* lines, bool nulSeparated, int32_t headerSize,
                         HGLOBAL block);
