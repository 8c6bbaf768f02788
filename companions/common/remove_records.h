#pragma once
#include <cstddef>
#include <cstdint>
// REMOVE.DAT, free of Windows: a plain run of 266-byte records (a shorter
// tail is ignored), each a NUL-terminated text of a three-character tag and
// its payload, padded with zeros. This unit reads the records, tells their
// kinds, makes new ones, and plans every rewrite of the file as a function
// from the old bytes to the records kept and the actions asked, so that the
// programs around it only carry the plan out. A record without a NUL is
// kept byte for byte and never acted on.

constexpr int32_t kRemoveRecordSize = 266;
constexpr int32_t kRemoveTextMax = kRemoveRecordSize - 1;
constexpr int32_t kRemoveTagSize = 3;
// Eleven extension tags in each case.
constexpr int32_t kRemoveExtensionTags = 11;
constexpr int32_t kRemoveClassSlots = 2 * kRemoveExtensionTags;

int32_t RemoveRecordCount(size_t size);

// One record of the old bytes.
struct RemoveRecordView {
    const uint8_t* bytes;  // its 266 bytes
    int32_t textLength;    // up to the NUL
    bool terminated;       // false: no NUL in the record
    const char* Text() const { return reinterpret_cast<const char*>(bytes); }
    const char* Payload() const { return Text() + kRemoveTagSize; }
    int32_t PayloadLength() const { return textLength - kRemoveTagSize; }
};
RemoveRecordView RemoveRecordAt(const uint8_t* bytes, int32_t index);

// Fills a record with tag + payload; false (record untouched) when the text
// would pass 265 characters: such a text is refused, never cut, since a cut
// path may name another file.
bool MakeRemoveRecord(const char* tag, const char* payload, uint8_t* record);

// The tags in their table order: slot i is tag i of the upper-case set for
// i < 11, of the lower-case set after.
const char* RemoveExtensionTag(int32_t slot);
// The tag's extension without its padding blanks ("ARJ", "GZ", "z").
int32_t RemoveExtensionLength(int32_t slot);

enum RemoveRecordKind : int32_t {
    kRemoveDirectory,      // "DIR"
    kRemoveGroup,          // "GRP" in the platform's case
    kRemoveLinkFolder,     // "LND" in the platform's case
    kRemoveLink,           // "LNK" in the platform's case
    kRemoveOwnClass,       // an extension tag of the platform's set
    kRemoveOtherClass,     // an extension tag of the other set
    kRemoveOther,          // anything else, the other case's GRP/LND/LNK included
    kRemoveUnterminated,   // no NUL: kept, never acted on
};

// isNT: the platform's tags are the lower-case set. *slot gets the class
// slot of an extension record.
RemoveRecordKind ClassifyRemoveRecord(const RemoveRecordView& record, bool isNT, int32_t* slot);

// A path that deleting a shortcut may name: a full path (a drive letter and
// ":\", or "\\" and a server) whose name ends in ".lnk" or ".url".
bool IsDeletableShortcutPath(const char* path, int32_t length);

// What a rewrite makes of each record.
enum RemoveRewriteKind : int32_t {
    kRewriteAdopt,           // setup takes over an old installation's file
    kRewriteKeepClasses,     // setup registers again from maintenance
    kRewriteRemoveShortcuts, // remove deletes the shortcuts and the group
    kRewriteRestoreClasses,  // remove gives the extensions their classes back
    kRewriteAddManual,       // Mandrex reads the group folder, keeps all
};

enum RemoveActionKind : int32_t {
    kRemoveDeleteShortcut,  // delete the file the record's payload names
    kRemoveRestoreClass,    // set the extension of the record's slot back
};

struct RemoveAction {
    RemoveActionKind kind;
    int32_t record;  // index into the old records
    int32_t slot;    // the class slot (kRemoveRestoreClass)
};

// The plan of one rewrite; indices refer to the old records, -1 is none.
class RemoveRewritePlan {
public:
    RemoveRewritePlan() = default;
    RemoveRewritePlan(const RemoveRewritePlan&) = delete;
    RemoveRewritePlan& operator=(const RemoveRewritePlan&) = delete;
    ~RemoveRewritePlan();

    // Records to append again, in file order.
    const int32_t* kept = nullptr;
    int32_t keptCount = 0;
    const RemoveAction* actions = nullptr;
    int32_t actionCount = 0;
    // The record whose payload each class slot takes (the last one wins).
    int32_t classRecord[kRemoveClassSlots];
    int32_t savedDirectory = -1;  // adopt: the DIR record to leave behind
    int32_t savedGroup = -1;      // the group folder to remove (the last)
    int32_t linkFolder = -1;      // Mandrex: the group folder (the last)
    bool manualPresent = false;   // Mandrex: a record holds "\Manual.lnk"
    bool ok = false;              // false: out of memory, nothing planned

private:
    friend bool PlanRemoveRewrite(const uint8_t*, size_t, RemoveRewriteKind, bool, bool, RemoveRewritePlan*);
    int32_t* keptBlock_ = nullptr;
    RemoveAction* actionBlock_ = nullptr;
};

// Plans a rewrite of the old bytes. isNT selects the platform's case;
// sameDirectory (adopt) says the old installation is the target, whose DIR
// record then stays. False when memory runs out.
bool PlanRemoveRewrite(const uint8_t* old, size_t size, RemoveRewriteKind kind, bool isNT, bool sameDirectory,
                       RemoveRewritePlan* plan);

// The first DIR record (remove keeps it when files stay behind), or -1.
int32_t FindRemoveDirectoryRecord(const uint8_t* old, size_t size);
