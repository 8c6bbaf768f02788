// Runs arbitrary sequences of editing operations on a small document, then
// undoes everything and redoes everything: undoing all must give the start
// document byte for byte, redoing all the end one, and every state between
// must keep the document's invariants. Any crash, sanitizer report or abort
// is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/editor/document_test_support.h"

namespace {

constexpr int32_t kCopyLineBound = 256;

void Check(bool condition) {
    if (!condition) abort();
}

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
};

// Letters, digits and blanks, so that case changes and word edges occur.
char TextChar(uint8_t b) {
    static const char kAlphabet[] = "abcXYZ 09 \xe4\x84 qQ";
    return kAlphabet[b % (sizeof(kAlphabet) - 1)];
}

void CheckInvariants(TextDocument& document) {
    const TextLines& lines = document.Lines();
    Check(lines.Count() >= 1);
    for (int32_t row = 0; row < lines.Count(); ++row) {
        int32_t length = lines.Length(row);
        Check(length >= 0 && length <= kMaxLineLength);
        Check(length == 0 || lines.Bytes(row)[length - 1] != ' ');
    }
    TextPosition caret = document.Caret();
    Check(caret.column >= 0 && caret.column <= kMaxCaretColumn);
    Check(caret.row >= 0 && caret.row <= lines.LastIndex());
}

TextPosition PositionFrom(Input& in, const TextDocument& document) {
    int32_t row = in.Next() % document.Lines().Count();
    int32_t column = in.Next() % 48;
    if (in.Next() == 255) column = kMaxCaretColumn - (column % 4);
    return TextPosition{column, row};
}

TextLines* BlockFrom(Input& in) {
    std::vector<std::string> block;
    int count = 1 + in.Next() % 3;
    for (int i = 0; i < count; ++i) {
        std::string line;
        int length = in.Next() % 12;
        for (int j = 0; j < length; ++j) line += TextChar(in.Next());
        block.push_back(line);
    }
    return MakeLines(block);
}

void RunOne(TextDocument& document, Input& in) {
    uint8_t op = in.Next();
    switch (op % 25) {
    case 0: document.InsertCharacter(static_cast<uint8_t>(TextChar(in.Next()))); break;
    case 1: document.Backspace(); break;
    case 2: document.DeleteForward(); break;
    case 3: document.SplitLine(); break;
    case 4: document.InsertTab(); break;
    case 5: document.ChangeCase(CaseChange::kUpper); break;
    case 6: document.ChangeCase(CaseChange::kLower); break;
    case 7: document.DeleteLine(); break;
    case 8: document.SetCaret(PositionFrom(in, document)); break;
    case 9: {
        TextPosition start = PositionFrom(in, document);
        TextPosition end = PositionFrom(in, document);
        if (end < start) document.SetSelection(end, start); else document.SetSelection(start, end);
        // A selection dragged below the document runs on past its last line.
        if (in.Next() == 0xEE) document.SetSelection(document.SelectionStart(), TextPosition{0, document.Lines().Count()});
        break;
    }
    case 10: document.DeleteBlock(); break;
    case 11:
        // Copying whole documents again and again would double them.
        if (document.Lines().Count() < kCopyLineBound) document.CopyBlock();
        break;
    case 12: document.MoveBlock(); break;
    case 13: document.IndentBlock(); break;
    case 14: document.UnindentBlock(); break;
    case 15: document.InsertLines(BlockFrom(in), kTextLineTooLong); break;
    case 16: {
        int32_t column = in.Next() % 20;
        int32_t length = in.Next() % 5;
        std::string replacement;
        for (int n = in.Next() % 6; n > 0; --n) replacement += TextChar(in.Next());
        document.ReplaceInCaretLine(column, length, replacement.data(), static_cast<int32_t>(replacement.size()));
        break;
    }
    case 17: document.SetTabWidth(1 + in.Next() % kMaxTabWidth); break;
    case 18: document.Undo(); break;
    case 19: document.Redo(); break;
    case 20: document.MarkBlockStart(); break;
    case 21: document.MarkBlockEnd(); break;
    case 22: document.SelectAll(); break;
    case 23:
        if (in.Next() & 1) document.NewDocument(); else document.SetPersistentBlocks(!document.PersistentBlocks());
        break;
    case 24: {
        uint8_t key = in.Next();
        document.MoveCaret(static_cast<CaretMove>(key % 8), (key & 8) != 0);
        break;
    }
    }
}

// Stands in for the memory manager's emergency step running inside every
// allocation: records vanish from both ends of the history, never the one
// being applied.
void TrimAtEveryAllocation() { TrimEditHistories(); }

// Flag bit 2 of the first byte: trim at every allocation. The history is
// then incomplete, so only the invariants are checked.
constexpr uint8_t kTrimFlag = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FixedCharTables tables;
    static bool ringReady = (InitEditHistoryRing(), true);
    (void)ringReady;
    Input in{data, size, 0};
    uint8_t flags = in.Next();
    bool trimming = (flags & kTrimFlag) != 0;
    TextDocument document(tables.view);
    document.SetPersistentBlocks(flags & 1);
    document.SetAnsi(flags & 2);
    document.SetTabWidth(1 + (flags >> 4));

    std::vector<std::string> start;
    int lineCount = 1 + in.Next() % 6;
    for (int i = 0; i < lineCount; ++i) {
        std::string line;
        int length = in.Next() % 30;
        for (int j = 0; j < length; ++j) line += TextChar(in.Next());
        while (!line.empty() && line.back() == ' ') line.pop_back();
        start.push_back(line);
    }
    document.Adopt(MakeLines(start));
    if (trimming) SetTextAllocationObserver(TrimAtEveryAllocation);

    for (int steps = 0; in.More() && steps < 400; ++steps) {
        RunOne(document, in);
        CheckInvariants(document);
    }
    if (trimming) {
        for (int i = 0; i < 8; ++i) {
            document.Undo();
            CheckInvariants(document);
        }
        for (int i = 0; i < 8; ++i) {
            document.Redo();
            CheckInvariants(document);
        }
        SetTextAllocationObserver(nullptr);
        return 0;
    }
    // Steps undone by the run itself come back first: the end state is the
    // newest one.
    while (document.History().RedoCandidate()) {
        Check(document.Redo().messageId == 0);
        CheckInvariants(document);
    }
    std::vector<std::string> end = ReadLines(document.Lines());

    // Each record takes at most two calls: one to show its place, one to undo.
    int32_t undoCount = document.History().UndoCount();
    for (int32_t i = 0; document.History().UndoCandidate(); ++i) {
        Check(i <= 2 * undoCount);
        Check(document.Undo().messageId == 0);
        CheckInvariants(document);
    }
    Check(ReadLines(document.Lines()) == start);
    int32_t redoCount = document.History().RedoCount();
    for (int32_t i = 0; document.History().RedoCandidate(); ++i) {
        Check(i <= 2 * redoCount);
        Check(document.Redo().messageId == 0);
        CheckInvariants(document);
    }
    Check(ReadLines(document.Lines()) == end);
    return 0;
}
