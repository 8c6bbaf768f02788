#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
// Turns what a user typed into a canonical composite path: blanks, dots,
// "." and ".." components, the '\' after every ':', long names in place of
// 8.3 aliases, and (on request) container boundaries found by walking the
// path through the file-system layer. Also splits typed path lists.

struct WindowBase;

// Flags of NormalizePath.
constexpr uint32_t kNormalizeThroughContainers = 1;  // files followed by more become containers
constexpr uint32_t kNormalizeAskContainers = 2;      // also ask about container files named without ':'
constexpr uint32_t kNormalizeLastNotAsked = 4;       // with 2: a container file at the very end is not asked about
constexpr uint32_t kNormalizeAskShortAlias = 8;      // ask when a component was typed as another entry's 8.3 alias
constexpr uint32_t kNormalizeKeepLastCase = 16;      // the last component keeps its typed case (a new name)

// The path in canonical form, or the empty text for an invalid path.
// Components that name existing entries take their stored case, on drives
// and inside containers alike. Questions go to owner (may be null).
[[nodiscard]] RcString NormalizePath(const RcString& path, uint32_t flags, WindowBase* owner);

// Makes NormalizePath (without flags) the normalisation behind
// g_PathServices (foundation/paths/paths.h). Run when the file-system layer starts.
void InstallPathNormalizer();

// Replaceable calls into the dialogs that check typed names.
struct PathNormalizerHooks {
    // Checks a typed file name (wildcards allowed). Returns 1 and the
    // trimmed name in *result (a new string), or 0 after telling owner
    // why. Default: the text without trailing blanks when it is a valid
    // long name once '*' and '?' are allowed; 0 without a message otherwise.
    int (*checkFileNameInput)(const RcString& text, RcString* result, WindowBase* owner);
    // A question with two buttons (text ids): 1 for the first, 2 for the
    // second. textId is the id of the question's first text. Default:
    // AskUser, QuestionKind::Confirm, MB_YESNO (Yes = first button).
    int (*askTwoButtons)(const RcString& text, int32_t textId, int32_t firstButtonText,
                         int32_t secondButtonText, WindowBase* owner);
    // An error box with an OK button. Default: g_ShowFsErrorText.
    void (*showError)(const RcString& text, WindowBase* owner);
    // The stored long name and 8.3 alias (empty when the system keeps none)
    // of the entry a native path names; 0 when nothing is found. Both
    // outputs are initialised only on success. Default: FindFirstFileA.
    int (*lookUpStoredName)(const char* path, RcString* longName, RcString* shortName);
};
extern PathNormalizerHooks g_PathNormalizerHooks;
void ResetPathNormalizerHooks();

// Splits text at the list separator (text 157); each part trimmed and, when
// not empty, normalised through containers. With fileNames each part must
// pass checkFileNameInput; otherwise each must be a valid composite path
// (a message to owner otherwise) and an empty list is refused with a
// message. New vector of new RcString paths, sorted without case; or null.
SortedVector* ParsePathList(const RcString& text, WindowBase* owner, int fileNames);
