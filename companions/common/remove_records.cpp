/*
 * Reads a block of fixed-size records, sorts each into a kind by its three-character tag, and
 * plans how the block is to be rewritten. The planner walks the records once; for each it takes a
 * view, classifies it and lets the kind of rewrite decide whether its index is kept, dropped or
 * turned into an action. The plan holds indexes into the old block and carries nothing out itself,
 * so the caller must keep that block while it uses the plan.
 */
#include "companions/common/remove_records.h"

#include <cstdlib>
#include <cstring>

namespace {

// Upper-case tags fill slots 0 to 10 and lower-case ones slots 11 to 21, in the same order. Short
// tags are padded with spaces to the full tag size, because tags are compared at that fixed
// length.
const char* const kExtensionTags[kRemoveClassSlots] = {
    "ARJ", "ZIP", "RAR", "LHA", "LZH", "LZS", "VEL", "TAR", "TGZ", "GZ ", "Z  ",
    "arj", "zip", "rar", "lha", "lzh", "lzs", "vel", "tar", "tgz", "gz ", "z  ",
};

// LNK, GRP and LND in each platform's case.
struct PlatformTags {
    const char* group;
    const char* linkFolder;
    const char* link;
};
const PlatformTags kWindows95Tags = {"GRP", "LND", "LNK"};
const PlatformTags kWindowsNtTags = {"grp", "lnd", "lnk"};
const char kDirectoryTag[] = "DIR";
const char kManualLink[] = "\\Manual.lnk";

bool HasTag(const RemoveRecordView& record, const char* tag) {
    return record.textLength >= kRemoveTagSize && memcmp(record.bytes, tag, kRemoveTagSize) == 0;
}

// The comparison is exact in case. A pattern longer than the text is never found, as the loop does
// not run.
bool Contains(const RemoveRecordView& record, const char* pattern) {
    const int32_t length = static_cast<int32_t>(strlen(pattern));
    for (int32_t i = 0; i + length <= record.textLength; ++i) {
        if (memcmp(record.bytes + i, pattern, static_cast<size_t>(length)) == 0) return true;
    }
    return false;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so the suffix must be given in lower case.
bool EndsWithIgnoringCase(const char* text, int32_t length, const char* suffix) {
    const int32_t suffixLength = static_cast<int32_t>(strlen(suffix));
    if (length < suffixLength) return false;
    for (int32_t i = 0; i < suffixLength; ++i) {
        if (Lower(text[length - suffixLength + i]) != suffix[i]) return false;
    }
    return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// The division drops a tail shorter than one record, so such bytes are never read as a record.
int32_t RemoveRecordCount(size_t size) { return static_cast<int32_t>(size / kRemoveRecordSize); }

// The view points into the caller's block and copies nothing; the index must be below the record
// count. Without a zero byte the text length is the whole record size.
RemoveRecordView RemoveRecordAt(const uint8_t* bytes, int32_t index) {
    RemoveRecordView view;
    view.bytes = bytes + static_cast<size_t>(index) * kRemoveRecordSize;
    const void* nul = memchr(view.bytes, 0, kRemoveRecordSize);
    view.terminated = nul != nullptr;
    view.textLength = view.terminated ? static_cast<int32_t>(static_cast<const uint8_t*>(nul) - view.bytes)
                                      : kRemoveRecordSize;
    return view;
}

// The length is checked before anything is written, so a refusal leaves the record untouched.
// Bytes after the text are zero.
bool MakeRemoveRecord(const char* tag, const char* payload, uint8_t* record) {
    const size_t tagLength = strlen(tag);
    const size_t payloadLength = strlen(payload);
    if (tagLength + payloadLength > static_cast<size_t>(kRemoveTextMax)) return false;
    memset(record, 0, kRemoveRecordSize);
    memcpy(record, tag, tagLength);
    memcpy(record + tagLength, payload, payloadLength);
    return true;
}

const char* RemoveExtensionTag(int32_t slot) { return kExtensionTags[slot]; }

// Padding is not counted: "ZIP" gives 3, "GZ " gives 2 and "Z  " gives 1.
int32_t RemoveExtensionLength(int32_t slot) {
    int32_t length = kRemoveTagSize;
    while (length > 0 && kExtensionTags[slot][length - 1] == ' ') --length;
    return length;
}

// The slot is -1 unless the record carries an extension tag. The directory tag is the same on both
// platforms, while the group and link tags match only in the platform's own case: on NT a "GRP"
// record ends up as kRemoveOther.
RemoveRecordKind ClassifyRemoveRecord(const RemoveRecordView& record, bool isNT, int32_t* slot) {
    *slot = -1;
    if (!record.terminated) return kRemoveUnterminated;
    const PlatformTags& tags = isNT ? kWindowsNtTags : kWindows95Tags;
    if (HasTag(record, kDirectoryTag)) return kRemoveDirectory;
    if (HasTag(record, tags.group)) return kRemoveGroup;
    if (HasTag(record, tags.linkFolder)) return kRemoveLinkFolder;
    if (HasTag(record, tags.link)) return kRemoveLink;
    for (int32_t i = 0; i < kRemoveClassSlots; ++i) {
        if (HasTag(record, kExtensionTags[i])) {
            *slot = i;
            // A class is the platform's own when the case of its tag fits: "ZIP" in slot 1 is the
            // own class on Windows 95 and the other class on NT.
            const bool lowerSet = i >= kRemoveExtensionTags;
            return lowerSet == isNT ? kRemoveOwnClass : kRemoveOtherClass;
        }
    }
    return kRemoveOther;
}

// Accepts only a full drive or network path that ends in a shortcut extension: "C:\a.lnk" passes,
// "a.lnk" and "C:\a.txt" do not. The length test comes first, so the characters after it can be
// read.
bool IsDeletableShortcutPath(const char* path, int32_t length) {
    const bool drivePath = length > 3 && IsLetter(path[0]) && path[1] == ':' && path[2] == '\\';
    const bool networkPath = length > 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
    if (!drivePath && !networkPath) return false;
    return EndsWithIgnoringCase(path, length, ".lnk") || EndsWithIgnoringCase(path, length, ".url");
}

RemoveRewritePlan::~RemoveRewritePlan() {
    free(keptBlock_);
    free(actionBlock_);
}

namespace {

enum RecordFate { kKeep, kDrop };

// Unterminated and unknown records fall to the default and are kept, so adopting never loses what
// it does not understand.
RecordFate AdoptFate(RemoveRecordKind kind, bool sameDirectory) {
    switch (kind) {
    case kRemoveLink:
    case kRemoveGroup:
    case kRemoveLinkFolder:
    case kRemoveOwnClass:
    case kRemoveOtherClass:
        return kDrop;
    case kRemoveDirectory:
        return sameDirectory ? kKeep : kDrop;
    default:
        return kKeep;
    }
}

}  // namespace

// Needs a fresh plan: the counts are added to, not reset, and the block pointers are overwritten.
bool PlanRemoveRewrite(const uint8_t* old, size_t size, RemoveRewriteKind kind, bool isNT, bool sameDirectory,
                       RemoveRewritePlan* plan) {
    for (int32_t i = 0; i < kRemoveClassSlots; ++i) plan->classRecord[i] = -1;
    const int32_t count = RemoveRecordCount(size);
    // A record adds at most one kept index and one action, so one slot per record is enough for
    // both blocks. At least one slot is requested because malloc(0) may return null, which would
    // look like a failure.
    const size_t slots = count > 0 ? static_cast<size_t>(count) : 1;
    plan->keptBlock_ = static_cast<int32_t*>(malloc(slots * sizeof(int32_t)));
    plan->actionBlock_ = static_cast<RemoveAction*>(malloc(slots * sizeof(RemoveAction)));
    // If just one block was obtained, the plan's destructor frees it.
    if (plan->keptBlock_ == nullptr || plan->actionBlock_ == nullptr) return false;
    plan->kept = plan->keptBlock_;
    plan->actions = plan->actionBlock_;
    for (int32_t index = 0; index < count; ++index) {
        const RemoveRecordView record = RemoveRecordAt(old, index);
        int32_t slot = -1;
        const RemoveRecordKind recordKind = ClassifyRemoveRecord(record, isNT, &slot);
        RecordFate fate = kKeep;
        bool deleteShortcut = false;
        switch (kind) {
        case kRewriteAdopt:
            fate = AdoptFate(recordKind, sameDirectory);
            deleteShortcut = recordKind == kRemoveLink;
            if (recordKind == kRemoveGroup) plan->savedGroup = index;
            if (recordKind == kRemoveDirectory && !sameDirectory) plan->savedDirectory = index;
            // With several records of one tag the last one wins, as it does for the saved group
            // and directory.
            if (slot >= 0) plan->classRecord[slot] = index;
            break;
        case kRewriteKeepClasses:
            if (slot >= 0) {
                plan->classRecord[slot] = index;
                fate = kDrop;
            }
            break;
        case kRewriteRemoveShortcuts:
            deleteShortcut = recordKind == kRemoveLink;
            if (recordKind == kRemoveGroup) plan->savedGroup = index;
            if (recordKind == kRemoveLink || recordKind == kRemoveGroup || recordKind == kRemoveLinkFolder) {
                fate = kDrop;
            }
            break;
        case kRewriteRestoreClasses:
            if (recordKind == kRemoveOwnClass) {
                plan->actionBlock_[plan->actionCount++] = {kRemoveRestoreClass, index, slot};
                fate = kDrop;
            }
            break;
        // Drops nothing: every record is kept, and the pass only notes the link folder and whether
        // the manual's link is there.
        case kRewriteAddManual:
            if (recordKind == kRemoveLinkFolder) plan->linkFolder = index;
            if (record.terminated && Contains(record, kManualLink)) plan->manualPresent = true;
            break;
        }
        if (deleteShortcut) {
            // A shortcut record that names anything but a shortcut file is
            // not acted on, and stays for a person to look at.
            if (IsDeletableShortcutPath(record.Payload(), record.PayloadLength())) {
                plan->actionBlock_[plan->actionCount++] = {kRemoveDeleteShortcut, index, -1};
            } else {
                fate = kKeep;
            }
        }
        // Indexes are added in ascending order, so kept records stay in their old order.
        if (fate == kKeep) plan->keptBlock_[plan->keptCount++] = index;
    }
    plan->ok = true;
    return true;
}

int32_t FindRemoveDirectoryRecord(const uint8_t* old, size_t size) {
    const int32_t count = RemoveRecordCount(size);
    for (int32_t index = 0; index < count; ++index) {
        const RemoveRecordView record = RemoveRecordAt(old, index);
        int32_t slot;
        // The platform argument does not matter here, since the directory tag is tested before the
        // class tags and has one spelling. The first match is returned, or -1 if there is none.
        if (ClassifyRemoveRecord(record, false, &slot) == kRemoveDirectory) return index;
    }
    return -1;
}
