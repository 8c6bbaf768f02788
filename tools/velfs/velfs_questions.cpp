// Questions of velfs: every question the layer asks (retry, replace, error
// boxes) is printed to standard error and answered from the answer file,
// then by the fallback, so that no run ever waits for a person.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "foundation/tasks/user_question.h"
#include "tools/velfs/velfs.h"

namespace {

// Answers questions without waiting for a person. LoadVelfsAnswers fills a queue from a file, and
// the handler set by InstallVelfsQuestions takes the next answer for each question it gets. Where
// the queue is empty or the answer does not suit the buttons, the fallback setting decides. The
// disk prompt draws on the same queue directly and can also receive a path. Each question is
// reported together with the answer it got, so the error output shows how a run was decided.
constexpr int kMaxAnswers = 256;
int g_Answers[kMaxAnswers];
// The path an "ok PATH" line carries (for the disk prompt), else empty.
char g_AnswerPaths[kMaxAnswers][MAX_PATH];
int g_AnswerCount = 0;
// Index of the next unused answer. An answer is used up even when its question does not offer it,
// so the lines of the file must stand in the order in which the questions come.
int g_NextAnswer = 0;
int32_t g_Fallback = kVelfsSafeAnswer;

struct AnswerWord {
    const char* word;
    int answer;
};
const AnswerWord kAnswerWords[] = {
    {"ok", IDOK},       {"cancel", IDCANCEL}, {"yes", IDYES},       {"no", IDNO},
    {"retry", IDRETRY}, {"abort", IDABORT},   {"ignore", IDIGNORE},
};

// A question with the program's own buttons is answered by a button's
// number (1 to 5), kept as kButtonAnswer + the number.
constexpr int kButtonAnswer = 100;

// A button's number is written to a static buffer, which holds until the next call for a button:
// 103 gives "3". Callers use the text at once.
const char* AnswerName(int answer) {
    static char button[16];
    if (answer > kButtonAnswer && answer <= kButtonAnswer + kMaxQuestionButtons) {
        snprintf(button, sizeof button, "%d", answer - kButtonAnswer);
        return button;
    }
    for (const AnswerWord& word : kAnswerWords) {
        if (word.answer == answer) return word.word;
    }
    return "?";
}

// Returns 0 for an unknown word, a value that no answer has. The text is not terminated at length,
// so the lengths are compared first; without that "yesterday" would pass as "yes". Case is
// ignored, and "3" gives 103.
int ParseAnswer(const char* text, int length) {
    if (length == 1 && text[0] >= '1' && text[0] < '1' + kMaxQuestionButtons) return kButtonAnswer + (text[0] - '0');
    for (const AnswerWord& word : kAnswerWords) {
        if (static_cast<int>(strlen(word.word)) == length && _strnicmp(text, word.word, size_t(length)) == 0) {
            return word.answer;
        }
    }
    return 0;
}

// Whether the buttons of a MessageBoxA style offer the answer.
bool Offers(unsigned int style, int answer) {
    // The mask drops icon and default button bits, so MB_YESNO | MB_ICONQUESTION is judged as
    // MB_YESNO. Types not listed here offer OK alone.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
        case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
        case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
        case MB_YESNO: return answer == IDYES || answer == IDNO;
        case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
        default: return answer == IDOK;
    }
}

int FirstOffered(unsigned int style, const int* choices, int count) {
    for (int i = 0; i < count; ++i) {
        if (Offers(style, choices[i])) return choices[i];
    }
    return IDOK;
}

// The first choice of the list that the box offers wins. MB_YESNO gives No by the safe list and
// Yes by the Yes list; MB_ABORTRETRYIGNORE gives Abort and Ignore. Retry stands in no list, so a
// retry box ends in Cancel under all settings and a failing operation is not repeated forever.
int FallbackAnswer(unsigned int style) {
    static const int kSafe[] = {IDCANCEL, IDNO, IDABORT, IDOK};
    static const int kYes[] = {IDYES, IDOK, IDIGNORE, IDCANCEL};
    static const int kNo[] = {IDNO, IDCANCEL, IDABORT, IDOK};
    if (g_Fallback == kVelfsAnswerYes) return FirstOffered(style, kYes, 4);
    if (g_Fallback == kVelfsAnswerNo) return FirstOffered(style, kNo, 4);
    return FirstOffered(style, kSafe, 4);
}

const char* KindName(QuestionKind kind) {
    switch (kind) {
        case QuestionKind::Message: return "message";
        case QuestionKind::Confirm: return "question";
        case QuestionKind::Retry: return "retry";
        case QuestionKind::Fatal: return "fatal";
        default: return "assertion";
    }
}

// Prints the line of one answered question: each run of line breaks of
// text (with the blanks around it) becomes one " / ".
void ReportAnswer(const char* kind, const char* text, const char* answer, const char* answerPath) {
    char line[2048];
    const int head = snprintf(line, sizeof line, "velfs: %s: ", kind);
    int used = head;
    bool atBreak = false;
    // Stops early enough to leave about 64 + MAX_PATH bytes for the arrow, the answer and its
    // path. A long text is cut, but its answer still shows.
    for (const char* c = text; *c && used < static_cast<int>(sizeof line) - 64 - MAX_PATH; ++c) {
        if (*c == '\r') continue;
        if (*c == '\n') {
            while (used > head && line[used - 1] == ' ' && !atBreak) --used;
            // Only the first break of a run writes the separator: "Replace?", two line breaks, two
            // blanks and "Yes or no" become "Replace? / Yes or no". Breaks before the first
            // character write none.
            if (!atBreak && used > head) {
                memcpy(line + used, " / ", 3);
                used += 3;
            }
            atBreak = used > head;
        } else if (!(atBreak && *c == ' ')) {
            line[used++] = *c;
            atBreak = false;
        }
    }
    // A text that ends in a break leaves no separator behind.
    if (atBreak) used -= 3;
    snprintf(line + used, sizeof line - size_t(used), " -> %s%s%s", answer, answerPath[0] ? " " : "", answerPath);
    VelfsError(line);
}

// Own buttons: the numbered answer, else by the fallback the first button
// for Yes and the last (by custom Cancel) for the others.
int AnswerOwnButtons(const UserQuestion& question, int count) {
    int answer = 0;
    if (g_NextAnswer < g_AnswerCount) answer = g_Answers[g_NextAnswer++];
    // Refuses words, whose values lie below kButtonAnswer, and numbers beyond this question's
    // buttons. With three buttons, 104 gives way to button 1 under the Yes setting and to button 3
    // otherwise.
    if (answer <= kButtonAnswer || answer > kButtonAnswer + count) {
        answer = kButtonAnswer + (g_Fallback == kVelfsAnswerYes ? 1 : count);
    }
    ReportAnswer(KindName(question.kind), question.text, AnswerName(answer), "");
    // The offset is needed only inside the queue; the asker gets the button's number counted from
    // 1.
    return answer - kButtonAnswer;
}

int AnswerQuestion(const UserQuestion& question, void*) {
    const int ownButtons = QuestionButtonCount(question);
    if (ownButtons > 0) return AnswerOwnButtons(question, ownButtons);
    int answer = 0;
    if (g_NextAnswer < g_AnswerCount) answer = g_Answers[g_NextAnswer++];
    // No box style offers a button number such as 102, so a numbered answer that meets an ordinary
    // box falls back as well.
    if (answer == 0 || !Offers(question.style, answer)) answer = FallbackAnswer(question.style);
    ReportAnswer(KindName(question.kind), question.text, AnswerName(answer), "");
    return answer;
}

}  // namespace

// Replaces the queue and starts it from the beginning. Blank lines are skipped; an unknown word or
// an unsuitable path ends the loading with 0, while a file that cannot be read leaves the earlier
// queue untouched. At most 16383 bytes and kMaxAnswers answers are taken.
int LoadVelfsAnswers(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char text[16384];
    DWORD read = 0;
    const BOOL ok = ReadFile(file, text, sizeof text - 1, &read, nullptr);
    CloseHandle(file);
    if (!ok) return 0;
    // The read left one byte free for this zero, at which the scans below stop.
    text[read] = 0;
    g_AnswerCount = 0;
    g_NextAnswer = 0;
    const char* line = text;
    while (*line && g_AnswerCount < kMaxAnswers) {
        const char* end = line;
        while (*end && *end != '\n') ++end;
        const char* start = line;
        const char* stop = end;
        while (start < stop && (*start == ' ' || *start == '\t')) ++start;
        while (stop > start && (stop[-1] == ' ' || stop[-1] == '\t' || stop[-1] == '\r')) --stop;
        if (stop > start) {
            // The answer word, then for OK an optional path.
            const char* wordEnd = start;
            while (wordEnd < stop && *wordEnd != ' ' && *wordEnd != '\t') ++wordEnd;
            const int answer = ParseAnswer(start, static_cast<int>(wordEnd - start));
            if (answer == 0) return 0;
            const char* path = wordEnd;
            while (path < stop && (*path == ' ' || *path == '\t')) ++path;
            const int pathLength = static_cast<int>(stop - path);
            // A path may follow only the word ok, and it must be shorter than MAX_PATH so that it
            // fits its slot with the zero.
            if (pathLength > 0 && (answer != IDOK || pathLength >= MAX_PATH)) return 0;
            memcpy(g_AnswerPaths[g_AnswerCount], path, size_t(pathLength));
            g_AnswerPaths[g_AnswerCount][pathLength] = 0;
            g_Answers[g_AnswerCount++] = answer;
        }
        // A last line without a break has end on the zero; staying there ends the loop instead of
        // stepping past the text.
        line = *end ? end + 1 : end;
    }
    return 1;
}

void SetVelfsFallback(int32_t fallback) { g_Fallback = fallback; }

void InstallVelfsQuestions() { SetUserQuestionHandler(AnswerQuestion, nullptr); }

// Goes through AskUser as the layer's own questions do. Any result other than Yes counts as a
// refusal.
int VelfsConfirm(const char* text) {
    UserQuestion question = {QuestionKind::Confirm, -1, "velfs", text, MB_YESNO | MB_ICONQUESTION};
    return AskUser(question) == IDYES ? 1 : 0;
}

// The path is fetched before the index moves on, since word and path share it. Anything but ok or
// cancel gives way to the fallback: OK with an empty path under the Yes setting, Cancel under the
// others.
int AskVelfsDiskPrompt(const char* text, char* path, int capacity) {
    path[0] = 0;
    int answer = 0;
    const char* answerPath = "";
    if (g_NextAnswer < g_AnswerCount) {
        answerPath = g_AnswerPaths[g_NextAnswer];
        answer = g_Answers[g_NextAnswer++];
    }
    if (answer != IDOK && answer != IDCANCEL) {
        answer = FallbackAnswer(MB_OKCANCEL);
        answerPath = "";
    }
    if (answer == IDOK && answerPath[0]) {
        const int length = static_cast<int>(strlen(answerPath));
        // A path that does not fit with its zero turns into Cancel, because a shortened one would
        // name something else. A capacity of 10 takes nine characters.
        if (length >= capacity) {
            answer = IDCANCEL;
            answerPath = "";
        } else {
            memcpy(path, answerPath, size_t(length) + 1);
        }
    }
    ReportAnswer("disk", text, AnswerName(answer), answer == IDOK ? answerPath : "");
    return answer;
}
