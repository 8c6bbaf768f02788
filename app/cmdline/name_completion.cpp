/*
 * Completes the name at the end of a command line, one step per call of CompleteName. The first
 * step after a change of the line stores it, expanded, in the state; later steps split that stored
 * line again and go on from the last completed name, so fresh has to be set when the line changes.
 * Each step reads the directory anew, sorts the fitting entries and picks the neighbour of the
 * last name. State, word and outcome hold strings that their Free functions release.
 */
#include "app/cmdline/name_completion.h"

#include "app/cmdline/command_state.h"
#include "app/programs/command_quoting.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/paths/paths.h"
#include "foundation/paths/wildcards.h"
#include "foundation/tasks/task_error.h"
#include "foundation/text/char_tables.h"
#include "foundation/text/text_table.h"
#include "fs/file_system.h"
#include "fs/file_system_factory.h"
#include "fs/listing/dir_entry.h"
#include "fs/listing/dir_listing_cache.h"
#include "fs/path_normalizer.h"
#include "ui/boxes/input_checks.h"
#include "windows/filewindow/file_window.h"

namespace {

constexpr char kQuote = '"';
constexpr char kBlank = ' ';

// A blank belongs to a name only when the line ended in a quotation mark; otherwise it ends the
// word. The wildcards count too, so that a pattern stays in one piece.
bool IsNameCharacter(char c, bool quoted) {
    if (c == kBlank) return quoted;
    return c == '*' || c == '?' || IsLongNameChar(static_cast<uint8_t>(c));
}

bool IsDirectoryCharacter(char c, bool quoted) { return c == ':' || c == '\\' || IsNameCharacter(c, quoted); }

// The name without its trailing dots, as the pattern test sees it.
bool HoldsWildcards(const RcString& name) {
    // A name of dots alone ends up empty here and is no pattern. What remains is a pattern as soon
    // as IsValidLongName rejects it, so the test is wider than a search for * and ?.
    int32_t length = name.GetLength();
    while (length > 0 && name.CStr()[length - 1] == '.') --length;
    if (length == 0) return false;
    return !IsValidLongName(name.CStr(), length);
}

// A growing array of candidates.
struct CandidateList {
    CompletionCandidate* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Add(const RcString& name, bool isDirectory) {
        // The array grows 32, 64, 128 and so on. The names go over by plain assignment and are not
        // released with the old array; their one release comes in the destructor.
        if (count == capacity) {
            const int32_t grown = capacity ? capacity * 2 : 32;
            auto* bigger = new CompletionCandidate[grown];
            for (int32_t i = 0; i < count; ++i) bigger[i] = items[i];
            delete[] items;
            items = bigger;
            capacity = grown;
        }
        items[count].name.InitCopy(name);
        items[count].isDirectory = isDirectory;
        ++count;
    }
    ~CandidateList() {
        // Slots from count upwards hold no name yet, so the loop stops at count, not at capacity.
        for (int32_t i = 0; i < count; ++i) items[i].name.Release();
        delete[] items;
    }
};

void SortCandidates(CandidateList* list) {
    // Insertion sort: listings are short and already ordered mostly.
    for (int32_t i = 1; i < list->count; ++i) {
        const CompletionCandidate moving = list->items[i];
        int32_t j = i;
        // The strict comparison leaves equal entries in their listing order. ChooseCandidate
        // relies on the sorted result, because its search stops at the first entry that is not
        // smaller.
        while (j > 0 && CompareCandidates(moving, list->items[j - 1]) < 0) {
            list->items[j] = list->items[j - 1];
            --j;
        }
        list->items[j] = moving;
    }
}

bool BeginsWithNoCase(const RcString& name, const RcString& prefix) {
    // The length test keeps the loop inside name. An empty prefix fits every name, so a word
    // ending in its directory part offers the whole directory.
    if (name.GetLength() < prefix.GetLength()) return false;
    for (int32_t i = 0; i < prefix.GetLength(); ++i)
        if (ToUpperChar(static_cast<uint8_t>(name.CStr()[i])) != ToUpperChar(static_cast<uint8_t>(prefix.CStr()[i])))
            return false;
    return true;
}

// The directory's entries that fit the word; a text id when the directory
// cannot be read, else 0.
int ReadCandidates(const RcString& directory, const CompletionWord& word, const RcString& pattern,
                   CandidateList* list) {
    AutoString container(GetContainerPart(directory));
    AutoString inner(GetInnerPart(directory));
    FileSystem* fileSystem = ProbeFileSystem(container);
    if (!fileSystem) {
        SetTaskError(0);
        return kTextDirectoryUnreadable;
    }
    fileSystem->Lock();
    // Errors stay unreported while the listing is fetched, since failure is told through the
    // returned text id. The former mode has to come back before the file system is released.
    const int32_t reportMode = fileSystem->GetErrorReportMode();
    fileSystem->SetErrorReportMode(kReportNothing);
    FileNameString innerName = InnerPathFor(fileSystem, inner);
    DirListingCache* listing = fileSystem->GetListing(innerName, 0);
    innerName.Release();
    if (listing) {
        listing->lock.Lock();
        for (int32_t i = 0; i < listing->entries.Count(); ++i) {
            const auto* entry = static_cast<const DirEntry*>(listing->entries.GetAt(i));
            if (entry->IsPlaceholder()) continue;
            const bool isDirectory = entry->IsDirectory();
            // With a pattern, directories fit whether or not they match, so the user can still
            // step down into them.
            const bool fits = word.isPattern ? isDirectory || MatchWildcard(entry->name, pattern)
                                             : BeginsWithNoCase(entry->name, word.name);
            if (!fits) continue;
            // The first word of the line names something to start, so plain files are left out
            // there; directories stay as a way to a program.
            if (!word.argument && !isDirectory && !IsProgramName(entry->name)) continue;
            list->Add(entry->name, isDirectory);
        }
        listing->ReleaseAndUnlock();
    }
    fileSystem->SetErrorReportMode(reportMode);
    fileSystem->Release(1);
    SetTaskError(0);
    // The listing is already released here; the pointer is only tested for null and must not be
    // followed.
    return listing ? 0 : kTextDirectoryUnreadable;
}

bool OnCurrentDrive(const RcString& directory) {
    return directory.GetLength() >= 2 && DriveIndexOf(directory.CStr()[0]) == g_CurrentDrive;
}

}  // namespace

void InitCompletionState(CompletionState* state) {
    state->base.InitCopy(SharedEmptyText());
    state->lastName.InitCopy(SharedEmptyText());
    state->lastIsDirectory = true;
    state->fresh = true;
}

void FreeCompletionState(CompletionState* state) {
    state->base.Release();
    state->lastName.Release();
}

void SplitCompletionWord(const RcString& line, CompletionWord* word) {
    const char* text = line.CStr();
    int32_t end = line.GetLength();
    word->quoted = end > 0 && text[end - 1] == kQuote;
    if (word->quoted) --end;
    int32_t nameStart = end;
    while (nameStart > 0 && IsNameCharacter(text[nameStart - 1], word->quoted)) --nameStart;
    int32_t directoryStart = nameStart;
    while (directoryStart > 0 && IsDirectoryCharacter(text[directoryStart - 1], word->quoted)) --directoryStart;
    word->name = line.Mid(nameStart, end - nameStart);
    word->directory = line.Mid(directoryStart, nameStart - directoryStart);
    word->isPattern = HoldsWildcards(word->name);
    const bool opened = directoryStart > 0 && text[directoryStart - 1] == kQuote;
    // The opening quotation mark counts as part of the word, because CompleteName replaces from
    // start on and adds marks of its own where needed.
    word->start = opened ? directoryStart - 1 : directoryStart;
    word->argument = word->start > 0;
}

void FreeCompletionWord(CompletionWord* word) {
    word->directory.Release();
    word->name.Release();
}

int CompareCandidates(const CompletionCandidate& a, const CompletionCandidate& b) {
    if (a.isDirectory != b.isDirectory) return a.isDirectory ? -1 : 1;
    return CompareNamesNoCase(a.name.CStr(), b.name.CStr(), true);
}

// Finds the first candidate not below the last name. With A, C, E and last C that is index 1, so
// forward gives 2 and backward 0. If the last name is B, which is not in the list, index 1 is
// already the next one: forward gives 1, backward 0.
int32_t ChooseCandidate(const CompletionCandidate* candidates, int32_t count, const RcString& lastName,
                        bool lastIsDirectory, int32_t direction) {
    const CompletionCandidate last = {lastName, lastIsDirectory};
    int32_t insertion = 0;
    while (insertion < count && CompareCandidates(candidates[insertion], last) < 0) ++insertion;
    int32_t chosen;
    if (insertion < count && CompareCandidates(candidates[insertion], last) == 0)
        chosen = insertion + direction;
    else
        chosen = direction > 0 ? insertion : insertion - 1;
    return chosen >= 0 && chosen < count ? chosen : -1;
}

void CompleteName(CompletionState* state, const RcString& line, int32_t direction, CompletionOutcome* outcome) {
    outcome->messageTextId = 0;
    outcome->message.InitCopy(SharedEmptyText());
    // The outcome starts as the unchanged line with the caret at its end, so a step that fails
    // leaves the typed text as it was.
    outcome->text.InitCopy(line);
    outcome->caret = line.GetLength();
    if (state->fresh) {
        state->base.Release();
        state->base = ExpandEnvironmentText(line);
        // An empty directory name sorts before the real entries, so the first forward step takes
        // index 0, and a first backward step finds nothing further.
        state->lastName.Assign(SharedEmptyText());
        state->lastIsDirectory = true;
        state->fresh = false;
    }
    CompletionWord word;
    SplitCompletionWord(state->base, &word);
    AutoString pattern;
    if (word.isPattern) {
        AutoString error;
        CheckFileNameInput(word.name, &pattern.Get(), nullptr, false, &error.Get());
        // An empty pattern means the check refused the name; its error text goes out as the
        // message of its own.
        if (pattern->IsEmpty()) {
            outcome->messageTextId = kTextNoCandidates;
            outcome->message.Assign(error);
            FreeCompletionWord(&word);
            return;
        }
    }
    AutoString typed(ResolveCommandPath(word.directory));
    AutoString directory(NormalizePath(typed, 0, nullptr));
    AutoString outside(OutsideArchives(directory));
    // The directory must also equal its OutsideArchives form, otherwise completion stops here.
    if (directory->IsEmpty() || !IsValidCompositePath(directory) || !outside->Equals(directory)) {
        outcome->messageTextId = kTextPathUnreachable;
        FreeCompletionWord(&word);
        return;
    }
    CandidateList candidates;
    const int failure = ReadCandidates(directory, word, pattern, &candidates);
    if (failure != 0) {
        outcome->messageTextId = failure;
        FreeCompletionWord(&word);
        return;
    }
    SortCandidates(&candidates);
    const int32_t chosen =
        ChooseCandidate(candidates.items, candidates.count, state->lastName, state->lastIsDirectory, direction);
    // The last name is not touched on this way out, so a step in the other direction goes on from
    // the same place.
    if (chosen < 0) {
        outcome->messageTextId = candidates.count == 0 ? kTextNoCandidates : kTextNoFurtherCandidate;
        FreeCompletionWord(&word);
        return;
    }
    const CompletionCandidate& candidate = candidates.items[chosen];
    state->lastName.Assign(candidate.name);
    state->lastIsDirectory = candidate.isDirectory;

    AutoString completed;
    // On the current drive the directory stays as the user wrote it, relative or not. Elsewhere
    // the full normalized directory is put in its place.
    if (OnCurrentDrive(directory)) {
        completed->Assign(word.directory);
    } else {
        completed->Assign(directory);
        AppendStr(completed.Get(), GetText(9));
    }
    AppendStr(completed.Get(), candidate.name);
    if (candidate.isDirectory) AppendStr(completed.Get(), GetText(9));
    AutoString text(state->base.Mid(0, word.start));
    int32_t caret;
    if (NeedsCommandQuotes(completed->CStr(), completed->GetLength())) {
        AppendStr(text.Get(), GetText(20));
        AppendStr(text.Get(), completed);
        caret = text->GetLength();
        AppendStr(text.Get(), GetText(20));
        // For a quoted directory the caret stays before the closing mark, so typing goes on inside
        // the quotes; for a file it moves behind it.
        if (!candidate.isDirectory) caret = text->GetLength();
    } else {
        AppendStr(text.Get(), completed);
        caret = text->GetLength();
    }
    outcome->text.Assign(text);
    outcome->caret = caret;
    FreeCompletionWord(&word);
}

void FreeCompletionOutcome(CompletionOutcome* outcome) {
    outcome->message.Release();
    outcome->text.Release();
}
