/*
 * Holds a drive as a tree of named nodes in memory, so that code written against FileSystem can be
 * tested without a disk and with failures on demand. Set-up and inspection calls go straight to
 * the tree, while the primitives first pass a gate that counts the call and may make it fail.
 * Paths are resolved from the root one name at a time, under the case rule of the drive. Open
 * handles are numbers that lead to a node and a position, so a node must not be freed while a
 * handle still points to it. The helpers at the end take the file system's lock around listing
 * calls, and a watcher records the events a listing sends.
 */
#include "tests/fs/support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/char_tables.h"
#include "foundation/paths/paths.h"
#include "foundation/tasks/task_error.h"
#include "fs/listing/dir_entry.h"

// A parent owns its children through unique_ptr, so dropping a node frees everything below it. The
// node itself stays at the same address when the children vector grows or the node moves to
// another parent, which is what lets an open handle keep a plain pointer.
struct MemoryFileSystem::Node {
    std::string name;  // stored spelling (upper-cased in case mode 0)
    bool isDirectory = false;
    std::string bytes;
    int64_t reportedSize = -1;  // -1: the size of bytes
    DateTime creation = {0, 0};
    DateTime lastWrite = {0, 0};
    DateTime lastAccess = {0, 0};
    uint32_t attributes = 0;
    std::vector<std::unique_ptr<Node>> children;

    // A reported size lets a test present a huge file without holding its bytes; 0 is a valid
    // reported size, which is why -1 means none.
    int64_t Size() const { return reportedSize >= 0 ? reportedSize : static_cast<int64_t>(bytes.size()); }
};

// The node is borrowed from the tree. Each handle has its own position, so two handles on one file
// move independently but see each other's writes.
struct MemoryFileSystem::OpenHandle {
    Node* node;
    int64_t position;
    int mode;
};

namespace {

// Leading, trailing and doubled separators yield no empty parts: "\\A\\\\B\\" gives "A" and "B".
// An empty path or a lone separator gives no parts, which Find takes as the root.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        if (path[start] == '\\') {
            ++start;
            continue;
        }
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end;
    }
    return parts;
}

std::string Upper(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = static_cast<char>(ToUpperChar(static_cast<uint8_t>(c)));
    return result;
}

DateTime Now() {
    DateTime now;
    now.SetNow();
    return now;
}

}  // namespace

// The root text for the base constructor, which copies it; released at the
// end of the constructor's initialiser.
struct MemoryFileSystem::RootText {
    RcString text;
    explicit RootText(const char* root) { text.InitCStr(root); }
    ~RootText() { text.Release(); }
};

// The root node has no name and belongs to no children vector, so lookups by parent and name
// cannot reach it. The 0x10 bit set here is carried by every directory node.
MemoryFileSystem::MemoryFileSystem(const char* root, int32_t caseMode)
    : FileSystem(RootText(root).text), root_(new Node) {
    caseMode_ = caseMode;
    root_->isDirectory = true;
    root_->attributes = 0x10;
}

MemoryFileSystem::~MemoryFileSystem() = default;

MemoryFileSystem* MemoryFileSystem::Create(const char* root, int32_t caseMode, bool registerIt) {
    MemoryFileSystem* fileSystem = new MemoryFileSystem(root, caseMode);
    if (registerIt) RegisterFileSystem(fileSystem);
    return fileSystem;
}

void MemoryFileSystem::SetParentForTest(FileSystem* parent, const char* containerPath) {
    parent_ = parent;
    FileNameString path;
    // The path names a place in the parent, so it takes the parent's case mode and not that of
    // this file system.
    path.InitCStr(containerPath, parent ? parent->GetCaseMode() : kCaseUndecided);
    containerPath_.Assign(path);
    path.Release();
}

// Storage helpers

std::string MemoryFileSystem::Fold(const std::string& name) const {
    // Names are folded only when they are stored. A drive that is neither case-insensitive nor
    // case-sensitive keeps the spelling given, yet Child still finds the name in another case.
    return caseMode_ == kCaseInsensitive ? Upper(name) : name;
}

// Accepts a null directory and answers null, so callers can pass on the result of Find or
// FindParent unchecked. A file also has no children here, which ends any path that runs through
// one.
MemoryFileSystem::Node* MemoryFileSystem::Child(const Node* directory, const std::string& name) const {
    if (!directory || !directory->isDirectory) return nullptr;
    for (const auto& child : directory->children) {
        bool same = caseMode_ == kCaseSensitive ? child->name == name : Upper(child->name) == Upper(name);
        if (same) return child.get();
    }
    return nullptr;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) const {
    Node* node = root_.get();
    for (const std::string& part : SplitPath(path)) {
        node = Child(node, part);
        if (!node) return nullptr;
    }
    return node;
}

// Gives the node that holds the last part of the path, whether or not that part exists:
// "\\A\\B\\F.TXT" walks A and B and puts "F.TXT" in name. The root has no parent and yields null
// with name untouched.
MemoryFileSystem::Node* MemoryFileSystem::FindParent(const std::string& path, std::string* name) const {
    std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) return nullptr;
    *name = parts.back();
    Node* node = root_.get();
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        node = Child(node, parts[i]);
        if (!node) return nullptr;
    }
    // The loop stops one part early, so the last node reached may still be a file; it is refused
    // here.
    return node && node->isDirectory ? node : nullptr;
}

// Gate of the primitives. It counts the call and clears the task error before deciding, so a call
// that succeeds leaves no error from an earlier one. A caller that gets true must return its
// failure value without setting another error, or the planned one is lost.
bool MemoryFileSystem::Fails(MemOp op) {
    int index = static_cast<int>(op);
    ++calls_[index];
    SetTaskError(kErrNone);
    if (failTimes_[index] == 0) return false;
    // Only a positive count runs down: FailNext with 2 fails two calls and lets the third through.
    // A negative count is never changed here, so the operation goes on failing until ClearFailures
    // or another FailNext.
    if (failTimes_[index] > 0) --failTimes_[index];
    SetTaskError(failError_[index] != 0 ? failError_[index] : OwnError(op));
    return true;
}

int32_t MemoryFileSystem::OwnError(MemOp op) {
    switch (op) {
        case MemOp::CreateDirectory: return kErrCreateDirectoryFailed;
        case MemOp::RemoveDirectory: return kErrRemoveDirectoryFailed;
        case MemOp::RenameEntry:
        case MemOp::RenameFile:
        case MemOp::MoveEntry: return kErrMoveFailed;
        case MemOp::ReadDirectory: return kErrDirectoryUnreadable;
        case MemOp::OpenFile:
        case MemOp::ReopenFile: return kErrFileOpenFailed;
        case MemOp::CloseFile: return kErrCloseFailed;
        case MemOp::ReadFile: return kErrReadFailed;
        case MemOp::WriteFile: return kErrWriteFailed;
        case MemOp::GetFileSize:
        case MemOp::GetFilePosition:
        case MemOp::SetFilePosition: return kErrSeekFailed;
        case MemOp::SetEndOfFile: return kErrSetSizeFailed;
        case MemOp::GetFileTimes:
        case MemOp::SetFileTimes: return kErrFileTimesFailed;
        case MemOp::GetAttributes:
        case MemOp::SetAttributes: return kErrAttributesFailed;
        case MemOp::DeleteFile: return kErrDeleteFileFailed;
        case MemOp::GetSpace: return kErrCapacityUnknown;
        case MemOp::GetEntry: return kErrEntryNotFound;
        case MemOp::SetVolumeLabel:
        case MemOp::GetVolumeLabel: return kErrLabelFailed;
        default: return kErrReadFailed;
    }
}

// Replaces an earlier plan for the same operation instead of adding to it. An error of 0 selects
// the operation's usual code from OwnError.
void MemoryFileSystem::FailNext(MemOp op, int times, int32_t error) {
    failTimes_[static_cast<int>(op)] = times;
    failError_[static_cast<int>(op)] = error;
}

void MemoryFileSystem::ClearFailures() {
    for (int i = 0; i < static_cast<int>(MemOp::Count); ++i) failTimes_[i] = 0;
}

void MemoryFileSystem::ResetCounters() {
    for (int i = 0; i < static_cast<int>(MemOp::Count); ++i) calls_[i] = 0;
}

int MemoryFileSystem::OpenHandleCount() const { return static_cast<int>(handles_.size()); }

// Builds a new entry from the node on each call, so later changes to the tree do not reach entries
// already handed out. A directory gets size 0 whatever it holds.
DirEntry* MemoryFileSystem::MakeEntry(const Node& node) const {
    FileNameString name;
    name.InitCStr(node.name.c_str(), caseMode_);
    DirEntry* entry = new DirEntry(name);
    name.Release();
    entry->isDirectory = node.isDirectory ? 1 : 0;
    entry->size = node.isDirectory ? 0 : node.Size();
    entry->packedSize = -1;
    entry->creationTime = node.creation;
    entry->lastWriteTime = node.lastWrite;
    entry->lastAccessTime = node.lastAccess;
    entry->attributes = static_cast<int32_t>(node.attributes) & kEntryAttributeMask;
    entry->subdirState = kSubdirsNone;
    // The children are looked at only on a drive that asks for this state; otherwise even a
    // directory with subdirectories stays at kSubdirsNone. A file whose name marks it as a
    // container counts like a subdirectory.
    if (node.isDirectory && wantsSubdirState_) {
        for (const auto& child : node.children) {
            RcString childName;
            childName.InitCStr(child->name.c_str());
            if (child->isDirectory || IsContainerNameEntry(childName)) entry->subdirState = kSubdirsPresent;
            childName.Release();
        }
    }
    return entry;
}

// Set-up

bool MemoryFileSystem::AddDirectory(const char* path, uint32_t attributes) {
    // Missing levels are created on the way down, all with the given attributes, while directories
    // already there keep theirs. Below a newly created node nothing exists yet, so a file in the
    // way can only be met before the first creation, and a false result leaves the tree unchanged.
    Node* node = root_.get();
    for (const std::string& part : SplitPath(path)) {
        Node* child = Child(node, part);
        if (!child) {
            std::unique_ptr<Node> created(new Node);
            created->name = Fold(part);
            created->isDirectory = true;
            created->attributes = attributes | 0x10;
            created->creation = created->lastWrite = created->lastAccess = Now();
            child = created.get();
            node->children.push_back(std::move(created));
        }
        if (!child->isDirectory) return false;
        node = child;
    }
    return true;
}

bool MemoryFileSystem::AddFile(const char* path, const std::string& bytes, uint32_t attributes) {
    std::string name;
    std::string text(path);
    size_t cut = text.rfind('\\');
    // A separator at position 0, as in "\\F.TXT", means that the file lies in the root and no
    // directory has to be made.
    if (cut != std::string::npos && cut > 0 && !AddDirectory(text.substr(0, cut).c_str())) return false;
    Node* parent = FindParent(text, &name);
    if (!parent) return false;
    Node* node = Child(parent, name);
    if (node && node->isDirectory) return false;
    if (!node) {
        std::unique_ptr<Node> created(new Node);
        created->name = Fold(name);
        node = created.get();
        parent->children.push_back(std::move(created));
    }
    // An existing file is refilled in place: its node and stored spelling stay, so open handles
    // remain valid, but bytes, attributes and all three times are replaced.
    node->bytes = bytes;
    node->reportedSize = -1;
    node->attributes = attributes;
    node->creation = node->lastWrite = node->lastAccess = Now();
    return true;
}

// Takes out the node with its whole subtree, past the failure gate and without counting a call.
// The primitives make their own checks, such as that a directory is empty, before they use it.
bool MemoryFileSystem::Remove(const char* path) {
    std::string name;
    Node* parent = FindParent(path, &name);
    Node* node = Child(parent, name);
    if (!node) return false;
    auto& siblings = parent->children;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [node](const std::unique_ptr<Node>& n) { return n.get() == node; }),
                   siblings.end());
    return true;
}

bool MemoryFileSystem::Exists(const char* path) const { return Find(path) != nullptr; }

bool MemoryFileSystem::IsDirectory(const char* path) const {
    Node* node = Find(path);
    return node && node->isDirectory;
}

std::string MemoryFileSystem::FileBytes(const char* path) const {
    Node* node = Find(path);
    return node && !node->isDirectory ? node->bytes : std::string();
}

std::string MemoryFileSystem::StoredName(const char* path) const {
    Node* node = Find(path);
    return node ? node->name : std::string();
}

std::vector<std::string> MemoryFileSystem::Names(const char* path) const {
    std::vector<std::string> names;
    Node* node = Find(path);
    if (!node || !node->isDirectory) return names;
    for (const auto& child : node->children) names.push_back(child->name);
    std::sort(names.begin(), names.end(), [this](const std::string& a, const std::string& b) {
        return caseMode_ == kCaseSensitive ? a < b : Upper(a) < Upper(b);
    });
    return names;
}

bool MemoryFileSystem::SetTimes(const char* path, const DateTime& creation, const DateTime& lastWrite,
                                const DateTime& lastAccess) {
    Node* node = Find(path);
    if (!node) return false;
    // A time that is not set means "leave as it is", so a test can change one time and pass unset
    // values for the others.
    if (creation.IsSet()) node->creation = creation;
    if (lastWrite.IsSet()) node->lastWrite = lastWrite;
    if (lastAccess.IsSet()) node->lastAccess = lastAccess;
    return true;
}

bool MemoryFileSystem::SetReportedSize(const char* path, uint64_t size) {
    Node* node = Find(path);
    if (!node || node->isDirectory) return false;
    // Changes only what Size answers; reads still end at the real bytes. A later write,
    // SetEndOfFile, truncating open or AddFile brings the real size back.
    node->reportedSize = static_cast<int64_t>(size);
    return true;
}

uint32_t MemoryFileSystem::StoredAttributes(const char* path) const {
    Node* node = Find(path);
    return node ? node->attributes : 0;
}

// Primitives

int MemoryFileSystem::CreateDirectory(const FileNameString& path) {
    if (Fails(MemOp::CreateDirectory)) return 0;
    std::string name;
    Node* parent = FindParent(path.CStr(), &name);
    // Unlike AddDirectory, this makes one level only: a missing parent is an error, and so is the
    // root, which has no parent.
    if (!parent) {
        SetTaskError(kErrCreateDirectoryFailed);
        return 0;
    }
    if (Node* existing = Child(parent, name)) {
        SetTaskError(existing->isDirectory ? kErrDirectoryExists : kErrCreateDirectoryFailed);
        return 0;
    }
    std::unique_ptr<Node> created(new Node);
    created->name = Fold(name);
    created->isDirectory = true;
    created->attributes = 0x10;
    created->creation = created->lastWrite = created->lastAccess = Now();
    parent->children.push_back(std::move(created));
    return 1;
}

int MemoryFileSystem::RemoveDirectory(const FileNameString& path) {
    if (Fails(MemOp::RemoveDirectory)) return 0;
    Node* node = Find(path.CStr());
    // The root is refused explicitly, since Remove cannot take it out and its result is not looked
    // at below.
    if (!node || !node->isDirectory || !node->children.empty() || node == root_.get()) {
        SetTaskError(kErrRemoveDirectoryFailed);
        return 0;
    }
    Remove(path.CStr());
    return 1;
}

int MemoryFileSystem::RenameEntry(const FileNameString& directory, const FileNameString& oldName,
                                  const FileNameString& newName) {
    if (Fails(MemOp::RenameEntry)) return 0;
    return RenameIn(directory, oldName, newName);
}

// Shared by RenameEntry and RenameFile, each of which has passed its own gate, so failures and
// counts stay separate for the two.
int MemoryFileSystem::RenameIn(const FileNameString& directory, const FileNameString& oldName,
                               const FileNameString& newName) {
    Node* parent = Find(directory.CStr());
    Node* node = Child(parent, oldName.CStr());
    Node* other = Child(parent, newName.CStr());
    // Finding the node itself under the new name is allowed. On a drive that ignores case,
    // renaming "readme.txt" to "ReadMe.txt" finds the same node twice and changes only the
    // spelling.
    if (!node || (other && other != node) || newName.IsEmpty()) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    node->name = Fold(newName.CStr());
    return 1;
}

SortedVector* MemoryFileSystem::ReadDirectory(const FileNameString& path) {
    if (Fails(MemOp::ReadDirectory)) return nullptr;
    Node* node = Find(path.CStr());
    // Null is kept for failure; an existing directory without children gives an empty vector.
    if (!node || !node->isDirectory) {
        SetTaskError(kErrDirectoryUnreadable);
        return nullptr;
    }
    SortedVector* entries = NewDirEntryVector();
    for (const auto& child : node->children) entries->Insert(MakeEntry(*child));
    return entries;
}

void MemoryFileSystem::InvalidateVolumeInfo() { ++calls_[static_cast<int>(MemOp::InvalidateVolumeInfo)]; }

RcString MemoryFileSystem::GetDisplayName() { return GetRootPath(); }

FileHandle MemoryFileSystem::OpenFile(const FileNameString& path, int mode) {
    if (Fails(MemOp::OpenFile)) return kInvalidFileHandle;
    std::string name;
    Node* parent = FindParent(path.CStr(), &name);
    Node* node = Child(parent, name);
    // Mode 0 needs a file that is there. Other modes may create it, but only in an existing parent
    // directory.
    if ((node && node->isDirectory) || (!node && (mode == 0 || !parent))) {
        SetTaskError(kErrFileOpenFailed);
        return kInvalidFileHandle;
    }
    if (node && mode == kFileOpenCreateNew) {
        SetTaskError(kErrNameExists);
        return kInvalidFileHandle;
    }
    // From here the file is known to be missing, so the handle keeps the ordinary create mode.
    if (mode == kFileOpenCreateNew) mode = kFileOpenCreate;
    if (!node) {
        std::unique_ptr<Node> created(new Node);
        created->name = Fold(name);
        created->attributes = 0x20;
        created->creation = created->lastWrite = created->lastAccess = Now();
        node = created.get();
        parent->children.push_back(std::move(created));
    } else if (mode == 1) {
        node->bytes.clear();
        node->reportedSize = -1;
    }
    // Numbers are handed out upwards and not reused, so a closed handle is not found again when a
    // later file is opened.
    FileHandle handle = nextHandle_++;
    handles_[handle].reset(new OpenHandle{node, 0, mode});
    return handle;
}

MemoryFileSystem::OpenHandle* MemoryFileSystem::Handle(FileHandle handle) {
    auto found = handles_.find(handle);
    return found == handles_.end() ? nullptr : found->second.get();
}

int MemoryFileSystem::CloseFile(FileHandle handle, int) {
    // Must run before the handle is erased, because the result decides which error remains. In the
    // condition below, erase has to stay on the left of the test: the other way round, a planned
    // failure would leave the handle open.
    bool failed = Fails(MemOp::CloseFile);
    // A failed close still gives the handle up, as the system's does.
    if (handles_.erase(handle) == 0 && !failed) {
        SetTaskError(kErrCloseFailed);
        return 0;
    }
    return failed ? 0 : 1;
}

int32_t MemoryFileSystem::ReadFile(FileHandle handle, void* buffer, int32_t count) {
    if (Fails(MemOp::ReadFile)) return 0;
    OpenHandle* open = Handle(handle);
    if (!open || count < 0) {
        SetTaskError(kErrReadFailed);
        return 0;
    }
    int64_t available = static_cast<int64_t>(open->node->bytes.size()) - open->position;
    // The position may lie past the end of the file, which counts as nothing left to read.
    if (available < 0) available = 0;
    // The minimum is taken in 64 bits, so a large remainder is not cut before it is limited by
    // count. With 10 bytes, position 8 and count 5 it gives 2: the position becomes 10 and the
    // read reports kErrShortRead along with the 2 bytes.
    int32_t done = static_cast<int32_t>(std::min<int64_t>(available, count));
    if (done > 0) std::memcpy(buffer, open->node->bytes.data() + open->position, static_cast<size_t>(done));
    open->position += done;
    if (done < count) SetTaskError(kErrShortRead);
    return done;
}

int32_t MemoryFileSystem::WriteFile(FileHandle handle, const void* buffer, int32_t count) {
    if (Fails(MemOp::WriteFile)) return 0;
    OpenHandle* open = Handle(handle);
    if (!open || open->mode == 0 || count < 0) {
        SetTaskError(kErrWriteFailed);
        return 0;
    }
    std::string& bytes = open->node->bytes;
    size_t end = static_cast<size_t>(open->position) + static_cast<size_t>(count);
    // Fills the gap when the position is past the end: a file of 3 bytes written at position 5
    // with 2 bytes grows to 7, and bytes 3 and 4 are zero.
    if (bytes.size() < end) bytes.resize(end, '\0');
    std::memcpy(&bytes[static_cast<size_t>(open->position)], buffer, static_cast<size_t>(count));
    open->position += count;
    open->node->reportedSize = -1;
    open->node->lastWrite = Now();
    return count;
}

int64_t MemoryFileSystem::GetFileSize(FileHandle handle) {
    if (Fails(MemOp::GetFileSize)) return -1;
    OpenHandle* open = Handle(handle);
    if (!open) {
        SetTaskError(kErrSeekFailed);
        return -1;
    }
    return open->node->Size();
}

int64_t MemoryFileSystem::GetFilePosition(FileHandle handle) {
    if (Fails(MemOp::GetFilePosition)) return -1;
    OpenHandle* open = Handle(handle);
    if (!open) {
        SetTaskError(kErrSeekFailed);
        return -1;
    }
    return open->position;
}

int64_t MemoryFileSystem::SetFilePosition(FileHandle handle, int64_t position) {
    if (Fails(MemOp::SetFilePosition)) return -1;
    OpenHandle* open = Handle(handle);
    if (!open || position < 0) {
        SetTaskError(kErrSeekFailed);
        return -1;
    }
    // Positions past the end are accepted and do not change the size; only a write there extends
    // the file.
    open->position = position;
    return position;
}

int64_t MemoryFileSystem::SetEndOfFile(FileHandle handle, int64_t size) {
    if (Fails(MemOp::SetEndOfFile)) return -1;
    OpenHandle* open = Handle(handle);
    if (!open || open->mode == 0 || size < 0) {
        SetTaskError(kErrSetSizeFailed);
        return -1;
    }
    // Growing adds zero bytes and shrinking drops the tail. The handle's position stays where it
    // was, even if it now lies past the end.
    open->node->bytes.resize(static_cast<size_t>(size), '\0');
    open->node->reportedSize = -1;
    return size;
}

int MemoryFileSystem::GetFileTimes(FileHandle handle, DateTime* creation, DateTime* lastWrite,
                                   DateTime* lastAccess) {
    if (Fails(MemOp::GetFileTimes)) return 0;
    OpenHandle* open = Handle(handle);
    if (!open) {
        SetTaskError(kErrFileTimesFailed);
        return 0;
    }
    if (creation) *creation = open->node->creation;
    if (lastWrite) *lastWrite = open->node->lastWrite;
    if (lastAccess) *lastAccess = open->node->lastAccess;
    return 1;
}

int MemoryFileSystem::SetFileTimes(FileHandle handle, const DateTime* creation, const DateTime* lastWrite,
                                   const DateTime* lastAccess) {
    if (Fails(MemOp::SetFileTimes)) return 0;
    OpenHandle* open = Handle(handle);
    if (!open) {
        SetTaskError(kErrFileTimesFailed);
        return 0;
    }
    if (creation && creation->IsSet()) open->node->creation = *creation;
    if (lastWrite && lastWrite->IsSet()) open->node->lastWrite = *lastWrite;
    if (lastAccess && lastAccess->IsSet()) open->node->lastAccess = *lastAccess;
    return 1;
}

FileHandle MemoryFileSystem::ReopenFile(FileHandle handle, const FileNameString& path, int mode,
                                        int32_t attributes) {
    if (Fails(MemOp::ReopenFile)) return kInvalidFileHandle;
    // The old handle is given up before the new open, so if that open fails the caller has
    // neither. A planned ReopenFile failure returns earlier and leaves the old handle open.
    handles_.erase(handle);
    // Passes the gate of OpenFile too, so a failure planned for OpenFile also strikes a reopen.
    FileHandle reopened = OpenFile(path, mode);
    --calls_[static_cast<int>(MemOp::OpenFile)];  // counted as the reopen only
    if (reopened != kInvalidFileHandle && attributes != -1) {
        Handle(reopened)->node->attributes = static_cast<uint32_t>(attributes);
    }
    return reopened;
}

int32_t MemoryFileSystem::GetAttributes(const FileNameString& path) {
    if (Fails(MemOp::GetAttributes)) return -1;
    Node* node = Find(path.CStr());
    if (!node) {
        SetTaskError(kErrAttributesFailed);
        return -1;
    }
    return static_cast<int32_t>(node->attributes);
}

int32_t MemoryFileSystem::SetAttributes(const FileNameString& path, int32_t attributes, int) {
    if (Fails(MemOp::SetAttributes)) return 255;
    Node* node = Find(path.CStr());
    if (!node) {
        SetTaskError(kErrAttributesFailed);
        return 255;
    }
    int32_t kept = attributes & kEntryAttributeMask;
    // The directory bit is put back whatever the caller passed, so a directory cannot lose it. The
    // return value is the masked input, without this addition.
    node->attributes = static_cast<uint32_t>(kept) | (node->isDirectory ? 0x10u : 0u);
    return kept;
}

int MemoryFileSystem::DeleteFile(const FileNameString& path, int) {
    if (Fails(MemOp::DeleteFile)) return 0;
    Node* node = Find(path.CStr());
    if (!node || node->isDirectory) {
        SetTaskError(kErrDeleteFileFailed);
        return 0;
    }
    // Handles on the file hold a plain pointer to its node, so they are dropped before Remove
    // frees it. Later calls with such a handle find nothing and fail.
    for (auto it = handles_.begin(); it != handles_.end();) {
        it = it->second->node == node ? handles_.erase(it) : std::next(it);
    }
    Remove(path.CStr());
    return 1;
}

int MemoryFileSystem::RenameFile(const FileNameString& directory, const FileNameString& oldName,
                                 const FileNameString& newName) {
    if (Fails(MemOp::RenameFile)) return 0;
    return RenameIn(directory, oldName, newName);
}

int MemoryFileSystem::MoveEntry(const FileNameString& oldPath, const FileNameString& newPath) {
    if (Fails(MemOp::MoveEntry)) return 0;
    std::string oldName;
    std::string newName;
    Node* oldParent = FindParent(oldPath.CStr(), &oldName);
    Node* newParent = FindParent(newPath.CStr(), &newName);
    Node* node = Child(oldParent, oldName);
    // Any entry at the target stops the move, even the node itself, so on a drive that ignores
    // case a change of spelling alone needs a rename.
    if (!node || !newParent || Child(newParent, newName)) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    // A directory cannot move into itself.
    std::string target = Upper(newPath.CStr());
    // The added separator makes the comparison match whole names: moving "\\A" to "\\A\\B" is
    // refused, while "\\AB" is not taken for a place inside "\\A".
    std::string source = Upper(oldPath.CStr()) + "\\";
    if (node->isDirectory && target.compare(0, source.size(), source) == 0) {
        SetTaskError(kErrMoveFailed);
        return 0;
    }
    std::unique_ptr<Node> moved;
    auto& siblings = oldParent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == node) {
            // The node is moved out before its slot is erased; erasing first would destroy it with
            // everything below. As the node survives, open handles on the file stay usable.
            moved = std::move(*it);
            siblings.erase(it);
            break;
        }
    }
    moved->name = Fold(newName);
    newParent->children.push_back(std::move(moved));
    return 1;
}

uint64_t MemoryFileSystem::GetSpace(int which) {
    // 0 is also a possible amount of space, so only the task error tells a planned failure from a
    // full drive.
    if (Fails(MemOp::GetSpace)) return 0;
    return which == 0 ? freeSpace_ : totalSpace_;
}

DirEntry* MemoryFileSystem::GetEntry(const FileNameString& path) {
    if (Fails(MemOp::GetEntry)) return nullptr;
    // Find would answer the root for an empty path, so that case is turned into "not found" here.
    Node* node = path.IsEmpty() ? nullptr : Find(path.CStr());
    if (!node) {
        SetTaskError(kErrEntryNotFound);
        return nullptr;
    }
    return MakeEntry(*node);
}

int MemoryFileSystem::HasSubdirsUncached(const FileNameString& path) {
    // Only counts the call: it does not pass the gate, so FailNext has no effect on it and the
    // task error is left alone.
    ++calls_[static_cast<int>(MemOp::HasSubdirsUncached)];
    Node* node = Find(path.CStr());
    if (!node || !node->isDirectory) return 0;
    for (const auto& child : node->children) {
        if (child->isDirectory) return 1;
        RcString name;
        name.InitCStr(child->name.c_str());
        bool container = IsContainerNameEntry(name);
        // Released before the result is used, so the early return does not leak the name.
        name.Release();
        if (container) return 1;
    }
    return 0;
}

RcString MemoryFileSystem::GetDescription() { return GetRootPath(); }

int MemoryFileSystem::SetVolumeLabel(const RcString& label) {
    if (Fails(MemOp::SetVolumeLabel)) return 0;
    label_ = label.CStr();
    return 1;
}

RcString MemoryFileSystem::GetVolumeLabel() {
    RcString label;
    if (Fails(MemOp::GetVolumeLabel)) {
        label.InitCStr("");
        return label;
    }
    label.InitCStr(label_.c_str());
    return label;
}

// The caller owns the result and must call Release on it. Without a file system the case mode
// stays undecided.
FileNameString MemPath(const FileSystem* fileSystem, const char* path) {
    FileNameString result;
    result.InitCStr(path, fileSystem ? fileSystem->GetCaseMode() : kCaseUndecided);
    return result;
}

// Holds the lock just for the call. The listing comes back with a reference for the caller, to be
// returned through ReleaseListingLocked.
DirListingCache* GetListingLocked(FileSystem* fileSystem, const char* path, int refresh) {
    FileNameString p = MemPath(fileSystem, path);
    fileSystem->Lock();
    DirListingCache* listing = fileSystem->GetListing(p, refresh);
    fileSystem->Unlock();
    p.Release();
    return listing;
}

DirListingCache* GetPlaceholderLocked(FileSystem* fileSystem, const char* path) {
    FileNameString p = MemPath(fileSystem, path);
    fileSystem->Lock();
    DirListingCache* listing = fileSystem->GetListingOrPlaceholder(p, 0);
    fileSystem->Unlock();
    p.Release();
    return listing;
}

void ReleaseListingLocked(FileSystem* fileSystem, DirListingCache* listing) {
    fileSystem->Lock();
    fileSystem->ReleaseListing(listing);
    fileSystem->Unlock();
}

// The listener carries the address of this object, so the watcher must stay in place while a
// listing holds the listener.
ListingWatcher::ListingWatcher(int32_t serialId) : serial(serialId) {
    listener.callback = Callback;
    listener.context = reinterpret_cast<uintptr_t>(this);
}

// Only one listing is remembered, so Leave has to come before watching another; otherwise the
// first keeps the listener.
void ListingWatcher::Watch(DirListingCache* listing) {
    on = listing;
    listing->AddListener(&listener);
}

// Clearing the pointer makes a second call harmless.
void ListingWatcher::Leave() {
    if (on) on->RemoveListener(&listener);
    on = nullptr;
}

// Each event adds one element to all three lists, so an index means the same event in each; a
// missing entry is stored as an empty name. The record is made before onEvent runs, so that
// function already sees the current event. A release request is answered with the serial, anything
// else with 0.
int ListingWatcher::Callback(uintptr_t context, ListingEvent* event) {
    ListingWatcher* self = reinterpret_cast<ListingWatcher*>(context);
    self->codes.push_back(event->code);
    self->oldNames.push_back(event->oldEntry ? event->oldEntry->name.CStr() : "");
    self->newNames.push_back(event->newEntry ? event->newEntry->name.CStr() : "");
    if (self->onEvent) self->onEvent(event);
    return event->code == kEventReleaseRequest ? self->serial : 0;
}

int ListingWatcher::Count(int code) const {
    int n = 0;
    for (int c : codes) n += c == code;
    return n;
}

// Looks at the first event with this code only. An empty result can mean no such event or an event
// without an old entry.
std::string ListingWatcher::OldNameOf(int code) const {
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) return oldNames[i];
    }
    return "";
}

std::string ListingWatcher::NewNameOf(int code) const {
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) return newNames[i];
    }
    return "";
}

// Leaves out the events that frame or announce an update, so a test can compare just the remaining
// codes, in the order they came.
std::vector<int> ListingWatcher::Changes() const {
    std::vector<int> result;
    for (int c : codes) {
        if (c != kEventUpdateBegun && c != kEventUpdateEnded && c != kEventMayUpdate) result.push_back(c);
    }
    return result;
}
