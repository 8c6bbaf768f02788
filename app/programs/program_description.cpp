#include "app/programs/program_description.h"

#include <windows.h>

#include "app/programs/ne_module.h"
#include "app/programs/path_checks.h"
#include "app/programs/version_block.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/paths/paths.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"

namespace {

constexpr int kTextBlank = 23;
constexpr int kTextDot = 95;
constexpr int kTextProgramExtension = 136;  // ".EXE"
constexpr int kTextFirstMarker = 137;       // "(C)", "COPYRIGHT", ... " RELEASE "
constexpr int kTextLastMarker = 143;
constexpr int kTextStringFileInfo = 144;    // "\StringFileInfo\"
constexpr int kTextFileDescription = 145;   // "\FileDescription"
constexpr int32_t kShortestDriveProgram = 4;  // "X:\" and a character at least
constexpr char kFirstPrintable = ' ';

// The tables looked up before the one the block names.
const char* const kKnownTables[] = {"040704B0", "040904E4"};

bool IsExistingFile(const RcString& path) {
    const DWORD attributes = GetFileAttributesA(path.CStr());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool EndsWithNoCase(const RcString& text, const RcString& tail) {
    if (tail.IsEmpty() || tail.GetLength() > text.GetLength()) return false;
    return CompareNamesNoCase(text.CStr() + text.GetLength() - tail.GetLength(), tail.CStr(), false) == 0;
}

bool IsTrailingFiller(char character) { return character == ' ' || character == ',' || character == '-'; }

bool ReadFileBytes(void* context, uint32_t offset, uint8_t* buffer, uint32_t count) {
    const HANDLE file = static_cast<HANDLE>(context);
    // The reader's offsets stay far below 4 GB (three 16-bit values).
    if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    DWORD read = 0;
    return ReadFile(file, buffer, count, &read, nullptr) && read == count;
}

// The module description as the file holds it; the empty text when none.
RcString ReadModuleDescription(const RcString& path) {
    const HANDLE file = CreateFileA(path.CStr(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SharedEmptyText();
    char description[kMaxModuleDescription + 1];
    const size_t length = ReadNeModuleDescription(ExecutableBytes{ReadFileBytes, file}, description);
    CloseHandle(file);
    RcString text;
    text.InitBuffer(description, static_cast<int32_t>(length));
    return text;
}

// The description cut before the copyright and version notes, at the first
// control character and before trailing blanks, commas and dashes.
void CutDescription(RcString& description) {
    AutoString upper;
    upper->InitCopy(description);
    upper->ToUpper();
    int32_t end = description.GetLength();
    for (int text = kTextFirstMarker; text <= kTextLastMarker; ++text) {
        const int32_t at = upper->Find(0, GetText(text));
        if (at >= 0 && at < end) end = at;
    }
    for (int32_t i = 0; i < end; ++i)
        if (static_cast<unsigned char>(description.CStr()[i]) < static_cast<unsigned char>(kFirstPrintable)) {
            end = i;
            break;
        }
    while (end > 0 && IsTrailingFiller(description.CStr()[end - 1])) --end;
    RcString cut = description.Mid(0, end);
    description.Release();
    description = cut;
}

// The first step: the description of a 16-bit program, unless it names
// nothing but the file itself.
RcString SixteenBitDescription(const RcString& path) {
    AutoString description(ReadModuleDescription(path));
    if (description->IsEmpty()) return SharedEmptyText();
    CutDescription(description.Get());
    AutoString name(GetNamePart(path));
    if (description->GetLength() <= 1 || EndsWithNoCase(description, name)) return SharedEmptyText();
    TrimBlanks(description.Get());
    return description.Detach();
}

bool IsSixteenBitCandidate(const RcString& path) {
    if (path.GetLength() < kShortestDriveProgram) return false;
    AutoString tail(path.Mid(path.GetLength() - kShortestDriveProgram, kShortestDriveProgram));
    tail->ToUpper();
    return tail->Equals(GetText(kTextProgramExtension)) && IsExistingFile(path);
}

// A FileDescription value of the block up to its first zero, blanks
// trimmed; the empty text when the table has none.
RcString QueryFileDescription(const void* block, size_t blockSize, const char* table) {
    AutoString key(ConcatStrCStr(GetText(kTextStringFileInfo), table));
    AppendStr(key.Get(), GetText(kTextFileDescription));
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, key.CStr(), &value, &length) || !value || length == 0) return SharedEmptyText();
    const char* begin = static_cast<const char*>(value);
    const char* blockEnd = static_cast<const char*>(block) + blockSize;
    // The value lies in the block (or in the copy the system appends to it);
    // it is never read past the block's end.
    if (begin < static_cast<const char*>(block) || begin >= blockEnd) return SharedEmptyText();
    size_t limit = static_cast<size_t>(blockEnd - begin);
    if (length < limit) limit = length;
    size_t count = 0;
    while (count < limit && begin[count] != '\0') ++count;
    RcString text;
    text.InitBuffer(begin, static_cast<int32_t>(count));
    TrimBlanks(text);
    return text;
}

// The second step: the FileDescription of the version resource.
RcString VersionDescription(const RcString& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.CStr(), &handle);
    if (size == 0) return SharedEmptyText();
    void* block = TryAllocMem(static_cast<ptrdiff_t>(size));
    if (!block) return SharedEmptyText();
    RcString result = SharedEmptyText();
    if (GetFileVersionInfoA(path.CStr(), 0, size, block)) {
        for (const char* table : kKnownTables) {
            result = QueryFileDescription(block, size, table);
            if (!result.IsEmpty()) break;
        }
        char named[kVersionTableNameLength + 1];
        if (result.IsEmpty() && ReadVersionTableName(static_cast<const uint8_t*>(block), size, named))
            result = QueryFileDescription(block, size, named);
    }
    MemFree(block);
    return result;
}

bool IsSingleCase(const RcString& text) {
    AutoString upper;
    upper->InitCopy(text);
    upper->ToUpper();
    AutoString lower;
    lower->InitCopy(text);
    lower->ToLower();
    return text.Equals(upper) || text.Equals(lower);
}

// The third step: the file name without its extension, re-cased when it is
// written in one case and is a single word.
RcString FileNameDescription(const RcString& path) {
    AutoString name(GetNamePart(path));
    const int32_t lastDot = FindLastDot(name);
    AutoString stem(lastDot >= 0 ? name->Mid(0, lastDot) : name.Detach());
    const bool oneWord = stem->Find(0, GetText(kTextDot)) < 0 && stem->Find(0, GetText(kTextBlank)) < 0;
    if (stem->IsEmpty() || !oneWord || !IsSingleCase(stem)) return stem.Detach();
    stem->ToLower();
    stem->MakeUnique();
    stem->text[0] = static_cast<char>(ToUpperChar(static_cast<uint8_t>(stem->text[0])));
    return stem.Detach();
}

}  // namespace

RcString GetProgramDescription(const RcString& path) {
    const bool onPlainDrive = IsValidCompositePath(path) && IsOnPlainDrive(path);
    if (onPlainDrive && IsSixteenBitCandidate(path)) {
        RcString description = SixteenBitDescription(path);
        if (!description.IsEmpty()) return description;
    }
    if (onPlainDrive) {
        RcString description = VersionDescription(path);
        if (!description.IsEmpty()) return description;
    }
    return FileNameDescription(path);
}
