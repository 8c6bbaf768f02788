#pragma once
#include <cstddef>
#include <cstdint>
// The layouts of the requests the shell-hook library hands to the taskbar's
// process, built and checked without windows. Any process may post a request
// to the taskbar, so the hook checks every size and string bound here before
// it touches a byte: a request that fails a check is dropped whole.
//
// Menu request: a 32-bit CSIDL, the verb with its NUL, then the item bytes:
// the first item's path relative to that folder followed by a backslash and a
// NUL, then further names of the same folder, each NUL-terminated. A lone NUL
// as item bytes names the special folder itself.
//
// Drag request and drop-target hand-over: an 8-byte head, then the bytes of
// a stream holding a marshalled interface.

constexpr int32_t kMenuRequestHeadBytes = 4;
// A CSIDL, an empty verb's NUL and the lone NUL of the special folder.
constexpr int32_t kMinMenuRequestBytes = 6;
// Far above any verb and path list the program sends, and far below what
// would cost the taskbar's process anything to copy.
constexpr int32_t kMaxMenuRequestBytes = 64 * 1024;
constexpr int32_t kStreamRequestHeadBytes = 8;
// Most windows a capture treats as no target.
constexpr int32_t kMaxSkipWindows = 20;
// Most wide characters of one name, its NUL included.
constexpr int32_t kMaxWideNameChars = 260;

enum ShellRequestVerdict {
    kRequestAccepted,
    kRequestBadSize,           // declared size out of its bounds
    kRequestShortView,         // the mapping is smaller than the declared size
    kRequestVerbUnterminated,  // no NUL after the verb inside the request
    kRequestNoItems,           // nothing behind the verb's NUL
    kRequestFolderUnterminated,// the first item lacks its closing backslash and NUL
    kRequestNameUnterminated,  // a further name ends outside the request
    kRequestEmptyName,         // an empty further name or path component
    kRequestNameTooLong,       // a name that does not fit in a wide name
};

// The parts of a checked menu request; they point into the checked bytes.
struct ShellMenuRequestParts {
    int32_t csidl;
    const char* verb;
    // The first item's path with its closing backslash (no NUL); empty for
    // the special folder itself.
    const char* folderPath;
    int32_t folderPathLength;
    // The further names, each NUL-terminated, back to back.
    const char* names;
    int32_t namesLength;
    int32_t nameCount;
};

// Bytes of the menu request for a verb and item bytes; 0 when out of bounds.
int32_t ShellMenuRequestBytes(size_t verbLength, int64_t itemsLength);
// Writes the request into size bytes (as given by ShellMenuRequestBytes).
void WriteShellMenuRequest(uint8_t* out, int32_t csidl, const char* verb, size_t verbLength, const char* items,
                           int32_t itemsLength);
// The declared size against its bounds and the bytes the mapping really has.
ShellRequestVerdict CheckMenuRequestSize(int64_t declaredBytes, uint64_t viewBytes);
// Checks the layout of size bytes (already copied out of the mapping).
ShellRequestVerdict ParseShellMenuRequest(const uint8_t* bytes, int32_t size, ShellMenuRequestParts* parts);

// A stream size: positive, and head plus stream within the mapping.
ShellRequestVerdict CheckStreamRequestSize(int64_t streamBytes, uint64_t viewBytes);

// A skip count as the hook may use it: 0..kMaxSkipWindows.
int32_t ClampSkipCount(int64_t count);
// Whether a name of so many wide characters (its NUL included) fits.
bool WideNameFits(int64_t wideCharsWithNul);

// The components of the first item's path, each parsed only when a backslash
// follows it: the first one keeps its backslash (a drive root "C:\" parses
// with it), later ones are given without.
struct FolderPathComponent {
    const char* text;
    int32_t length;
};
class FolderPathWalk {
public:
    FolderPathWalk(const char* path, int32_t length) : path_(path), length_(length) {}
    // The next component; false at the end of the path.
    bool Next(FolderPathComponent* component);

private:
    const char* path_;
    int32_t length_;
    int32_t position_ = 0;
};

// Walks the further names of a checked request.
class FurtherNameWalk {
public:
    explicit FurtherNameWalk(const ShellMenuRequestParts& parts) : names_(parts.names), left_(parts.namesLength) {}
    bool Next(const char** name, int32_t* length);

private:
    const char* names_;
    int32_t left_;
};
