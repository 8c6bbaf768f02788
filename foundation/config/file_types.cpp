#include "foundation/config/file_types.h"

#include <shellapi.h>
#include <shlobj.h>

#include "foundation/containers/container_cleanup.h"
#include "foundation/paths/paths.h"
#include "foundation/config/registry.h"
#include "foundation/text/text_table.h"

SortedVector g_FileTypes;
TaskLock g_FileTypesLock;

namespace {

constexpr int kTextQuote = 20;
constexpr int kTextBlank = 23;
constexpr int kTextOpenCommandKey = 88;
constexpr int kTextArgumentMark = 89;
constexpr int kTextDefaultIconKey = 90;
constexpr int kTextDescriptionPrefix = 91;
constexpr int kTextIconIndexSeparator = 92;
constexpr int kTextOwnClassSuffix = 93;
constexpr int kTextNoName = 94;
constexpr int kTextExtensionPrefix = 95;
constexpr int kTextArgumentPlaceholder = 96;
constexpr int kTextArgumentAppended = 97;

const char kExtensionsSection[] = "Extensions";

// Owns a string for the length of a scope.
struct LocalString {
    RcString s;
    LocalString() { s.InitBlanks(0); }
    explicit LocalString(RcString taken) : s(taken) {}
    ~LocalString() { s.Release(); }
    LocalString(const LocalString&) = delete;
    LocalString& operator=(const LocalString&) = delete;
};

// Hands a string returned by value over to target.
void Take(RcString& target, RcString taken) {
    target.Assign(taken);
    taken.Release();
}

RcString UpperCopy(const RcString& text) {
    RcString copy;
    copy.InitCopy(text);
    copy.ToUpper();
    return copy;
}

// The class name this program makes for an extension: extension + suffix,
// lower case.
RcString OwnClassName(const RcString& extension) {
    RcString name = ConcatStr(extension, GetText(kTextOwnClassSuffix));
    name.ToLower();
    return name;
}

RcString ExtensionKeyPath(const RcString& extension) {
    return ConcatStr(GetText(kTextExtensionPrefix), extension);
}

// Extensions name a registry key below HKEY_CLASSES_ROOT: no '\' may lead
// elsewhere, and the empty one would name the bare prefix key.
bool IsUsableExtension(const RcString& extension) {
    if (extension.length == 0) return false;
    for (int32_t i = 0; i < extension.length; ++i)
        if (extension.text[i] == '\\' || extension.text[i] == '\0') return false;
    return true;
}

// The command as the list keeps it: cut before the argument mark and a
// quotation mark right in front of it, trailing blanks removed.
RcString CutCommand(const RcString& command) {
    int32_t end = command.Find(0, GetText(kTextArgumentMark));
    // Only the quotation mark that opens a quoted placeholder goes with it;
    // a command without one keeps the closing mark of a quoted program path.
    if (end < 0) {
        end = command.length;
    } else if (end > 0 && command.text[end - 1] == GetText(kTextQuote).text[0]) {
        --end;
    }
    RcString cut = command.Mid(0, end);
    TrimTrailingBlanks(cut);
    return cut;
}

// The program a command starts: the text inside the first pair of quotation
// marks when it begins with one, else the text up to the first blank.
RcString ProgramOfCommand(const RcString& command) {
    LocalString trimmed;
    trimmed.s.Assign(command);
    TrimBlanks(trimmed.s);
    const RcString& quote = GetText(kTextQuote);
    if (trimmed.s.length > 0 && trimmed.s.text[0] == quote.text[0]) {
        int32_t close = trimmed.s.Find(1, quote);
        return trimmed.s.Mid(1, (close < 0 ? trimmed.s.length : close) - 1);
    }
    int32_t blank = trimmed.s.Find(0, GetText(kTextBlank));
    return trimmed.s.Mid(0, blank < 0 ? trimmed.s.length : blank);
}

// A program or icon file named in the registry, located like a program.
RcString ResolveProgram(const RcString& name) {
    if (name.length == 0) return SharedEmptyText();
    LocalString normalized(g_PathServices.normalizePath(name));
    return g_FileTypeServices.findProgramPath(normalized.s.length ? normalized.s : name);
}

void DestroyFileType(void* element) {
    RegisteredFileType* type = static_cast<RegisteredFileType*>(element);
    type->Destroy();
    delete type;
}

void EnsureListInitialised() {
    if (!g_FileTypes.comparator) g_FileTypes.Init(0, CompareFileTypes);
}

void EnsureLoaded() {
    EnsureListInitialised();
    if (g_FileTypes.count == 0) LoadFileTypes();
}

void NotifyAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_DWORD, nullptr, nullptr); }

// The record of one extension key (".EXT"), or null when it has no open
// command, neither directly nor through its class.
RegisteredFileType* ReadFileType(HKEY classes, const RcString& keyName) {
    LocalString className, command, description, icon, path;
    RegQueryString(classes, keyName, &className.s, nullptr, nullptr);
    Take(path.s, ConcatStr(keyName, GetText(kTextOpenCommandKey)));
    bool hasCommand = RegQueryStringExpanded(classes, path.s, &command.s, nullptr, nullptr) != 0;
    // An extension without a class has nothing more to offer (the empty
    // class name would read the root key's own values). A class without a
    // description still has its command: assoc and ftype make such classes.
    if (!hasCommand && className.s.length > 0) {
        Take(path.s, ConcatStr(className.s, GetText(kTextOpenCommandKey)));
        hasCommand = RegQueryStringExpanded(classes, path.s, &command.s, nullptr, nullptr) != 0;
        if (hasCommand) RegQueryString(classes, className.s, &description.s, nullptr, nullptr);
    }
    if (!hasCommand) return nullptr;
    Take(path.s, ConcatStr(keyName, GetText(kTextDefaultIconKey)));
    if (!RegQueryStringExpanded(classes, path.s, &icon.s, nullptr, nullptr) && className.s.length > 0) {
        Take(path.s, ConcatStr(className.s, GetText(kTextDefaultIconKey)));
        RegQueryStringExpanded(classes, path.s, &icon.s, nullptr, nullptr);
    }
    RegisteredFileType* type = new RegisteredFileType;
    type->Init();
    Take(type->extension, keyName.Mid(1, keyName.length));
    type->extension.ToUpper();
    type->className.Assign(className.s);
    type->description.Assign(description.s);
    Take(type->command, CutCommand(command.s));
    type->defaultIcon.Assign(icon.s);
    return type;
}

// One large and one small icon of a file, both or none.
int ExtractIconPair(const RcString& file, int index, HICON* large, HICON* small) {
    *large = nullptr;
    *small = nullptr;
    ExtractIconExA(file.text, index, large, small, 1);
    if (*large && *small) return 1;
    if (*large) DestroyIcon(*large);
    if (*small) DestroyIcon(*small);
    *large = nullptr;
    *small = nullptr;
    return 0;
}

// Icons of the file named by a default-icon text ("file,index" or
// "\"file\",index"); 0 when none could be had.
int IconsFromDefaultIcon(const RcString& defaultIcon, HICON* large, HICON* small) {
    const RcString& quote = GetText(kTextQuote);
    const RcString& comma = GetText(kTextIconIndexSeparator);
    LocalString file;
    int32_t commaAt;
    if (defaultIcon.text[0] == quote.text[0]) {
        int32_t close = defaultIcon.Find(1, quote);
        if (close < 0) close = defaultIcon.length;
        Take(file.s, defaultIcon.Mid(1, close - 1));
        commaAt = close < defaultIcon.length ? defaultIcon.Find(close + 1, comma) : -1;
    } else {
        commaAt = defaultIcon.Find(0, comma);
        Take(file.s, defaultIcon.Mid(0, commaAt < 0 ? defaultIcon.length : commaAt));
    }
    TrimBlanks(file.s);
    int index = 0;
    if (commaAt >= 0)
        index = LocalString(defaultIcon.Mid(commaAt + comma.length, defaultIcon.length)).s.ToInt();
    LocalString path(ResolveProgram(file.s));
    if (path.s.length == 0) return 0;
    if (index == 0) return g_FileTypeServices.extractShellIcons(path.s, large, small, -1);
    return ExtractIconPair(path.s, index, large, small);
}

// Defaults of the services.
RcString DefaultFindProgramPath(const RcString& name) {
    char found[MAX_PATH];
    DWORD length = name.length ? SearchPathA(nullptr, name.text, ".exe", MAX_PATH, found, nullptr) : 0;
    if (length == 0 || length >= MAX_PATH) return SharedEmptyText();
    DWORD attributes = GetFileAttributesA(found);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return SharedEmptyText();
    RcString path;
    path.InitBuffer(found, int32_t(length));
    return path;
}

RcString DefaultGetProgramDescription(const RcString& path) { return GetNamePart(path); }

int DefaultExtractShellIcons(const RcString& path, HICON* large, HICON* small, int index) {
    return ExtractIconPair(path, index < 0 ? 0 : index, large, small);
}

int32_t DefaultAddIcon(HICON large, HICON small) {
    if (large) DestroyIcon(large);
    if (small) DestroyIcon(small);
    return -1;
}

RcString DefaultResolveShellLink(const RcString& path, uint32_t) {
    RcString copy;
    copy.InitCopy(path);
    return copy;
}

}  // namespace

FileTypeServices g_FileTypeServices = {DefaultFindProgramPath, DefaultGetProgramDescription,
                                       DefaultExtractShellIcons, DefaultAddIcon, DefaultResolveShellLink};

void ResetFileTypeServices() {
    g_FileTypeServices = {DefaultFindProgramPath, DefaultGetProgramDescription, DefaultExtractShellIcons,
                          DefaultAddIcon, DefaultResolveShellLink};
}

void RegisteredFileType::Init() {
    extension.InitBlanks(0);
    className.InitBlanks(0);
    description.InitBlanks(0);
    command.InitBlanks(0);
    defaultIcon.InitBlanks(0);
    iconId = -1;
}

void RegisteredFileType::Destroy() {
    extension.Release();
    className.Release();
    description.Release();
    command.Release();
    defaultIcon.Release();
}

int RegisteredFileType::Write() {
    iconId = -1;
    bool newClass = className.length == 0;
    if (newClass) Take(className, OwnClassName(extension));
    LocalString extensionKey(ExtensionKeyPath(extension));
    if (!RegSetString(HKEY_CLASSES_ROOT, extensionKey.s, className, nullptr, kRegKindString)) {
        className.Assign(GetText(kTextNoName));
        return 0;
    }
    if (!newClass) return 1;
    if (!RegSetString(HKEY_CLASSES_ROOT, className, description, nullptr, kRegKindString))
        description.Assign(GetText(kTextNoName));
    LocalString written;
    written.s.Assign(command);
    if (command.Find(0, GetText(kTextArgumentPlaceholder)) < 0)
        Take(written.s, ConcatStr(command, GetText(kTextArgumentAppended)));
    LocalString commandKey(ConcatStr(className, GetText(kTextOpenCommandKey)));
    if (!RegSetString(HKEY_CLASSES_ROOT, commandKey.s, written.s, nullptr, kRegKindExpandIfNeeded)) {
        className.Assign(GetText(kTextNoName));
        return 0;
    }
    return 1;
}

int RegisteredFileType::RemoveKeys() {
    if (!IsUsableExtension(extension)) return 0;
    int result = 1;
    // The default is a text no entry can hold, so an empty entry still counts.
    char probe[4];
    GetProfileStringA(kExtensionsSection, extension.text, "\x01", probe, sizeof(probe));
    if (!(probe[0] == '\x01' && probe[1] == '\0') &&
        !WriteProfileStringA(kExtensionsSection, extension.text, nullptr))
        result = 0;
    LocalString keyPath(ExtensionKeyPath(extension));
    HKEY key;
    if (RegOpenKeyPath(HKEY_CLASSES_ROOT, keyPath.s, KEY_READ, &key)) {
        RegCloseKey(key);
        if (!RegDeleteKeyTree(HKEY_CLASSES_ROOT, keyPath.s)) result = 0;
    }
    return result;
}

int CompareFileTypes(const void* a, const void* b, uint32_t mode) {
    int order = static_cast<const RegisteredFileType*>(a)->extension.Compare(
        static_cast<const RegisteredFileType*>(b)->extension);
    return mode != 0 ? -order : order;
}

int CompareFileTypeKey(const void* element, const void* key) {
    return static_cast<const RegisteredFileType*>(element)->extension.Compare(
        *static_cast<const RcString*>(key));
}

void ClearRegisteredFileTypeVector(SortedVector* vector) { ClearVectorWith(vector, DestroyFileType); }

void RemoveRegisteredFileTypeAt(SortedVector* vector, int32_t index) {
    RemoveVectorItemWith(vector, index, DestroyFileType);
}

void CreateFileTypeList() {
    g_FileTypesLock.Init(0);
    g_FileTypes.Init(0, CompareFileTypes);
}

void DestroyFileTypeList() { ClearRegisteredFileTypeVector(&g_FileTypes); }

void LoadFileTypes() {
    EnsureListInitialised();
    SortedVector fresh;
    fresh.Init(0, CompareFileTypes, g_FileTypes.mode);
    HKEY classes;
    if (RegOpenKeyPath(HKEY_CLASSES_ROOT, SharedEmptyText(), KEY_READ, &classes)) {
        const char dot = GetText(kTextExtensionPrefix).text[0];
        LocalString name;
        for (DWORD index = 0; RegEnumSubkeyName(classes, index, &name.s); ++index) {
            if (name.s.length < 2 || name.s.text[0] != dot) continue;
            RegisteredFileType* type = ReadFileType(classes, name.s);
            if (!type) continue;
            // An unchanged type keeps the icon it already has.
            const RegisteredFileType* previous = static_cast<const RegisteredFileType*>(
                g_FileTypes.Search(CompareFileTypeKey, &type->extension));
            if (previous && previous->command.Equals(type->command)) type->iconId = previous->iconId;
            fresh.Insert(type);
        }
        RegCloseKey(classes);
    }
    ClearRegisteredFileTypeVector(&g_FileTypes);
    g_FileTypes = fresh;
}

RegisteredFileType* FindFileType(const RcString& extension) {
    EnsureLoaded();
    LocalString key(UpperCopy(extension));
    return static_cast<RegisteredFileType*>(g_FileTypes.Search(CompareFileTypeKey, &key.s));
}

RcString GetFileTypeCommand(const RcString& extension) {
    RcString command;
    const RegisteredFileType* type = FindFileType(extension);
    command.InitCopy(type ? type->command : SharedEmptyText());
    return command;
}

RcString GetFileTypeDescription(const RcString& extension) {
    RcString description;
    const RegisteredFileType* type = FindFileType(extension);
    if (!type) {
        description.InitBlanks(0);
        return description;
    }
    if (type->description.length > 0) {
        description.InitCopy(type->description);
        return description;
    }
    LocalString program(ProgramOfCommand(type->command));
    LocalString path(ResolveProgram(program.s));
    if (path.s.length > 0) {
        description = g_FileTypeServices.getProgramDescription(path.s);
        if (description.length > 0) return description;
        description.Release();
    }
    return ConcatStr(GetText(kTextDescriptionPrefix), type->extension);
}

int32_t GetFileTypeIcon(const RcString& extension) {
    RegisteredFileType* type = FindFileType(extension);
    if (!type) return kGenericFileIconId;
    if (type->iconId != -1) return type->iconId;
    HICON large = nullptr, small = nullptr;
    int obtained = type->defaultIcon.length > 0 && IconsFromDefaultIcon(type->defaultIcon, &large, &small);
    if (!obtained) {
        LocalString program(ProgramOfCommand(type->command));
        LocalString path(ResolveProgram(program.s));
        if (path.s.length > 0)
            obtained = g_FileTypeServices.extractShellIcons(path.s, &large, &small, -1);
    }
    int32_t id = obtained ? g_FileTypeServices.addIcon(large, small) : -1;
    // Kept even when nothing was had: the registry is not asked again.
    type->iconId = id < 0 ? kGenericFileIconId : id;
    return type->iconId;
}

int RegisterFileType(const RcString& extension, const RcString& command, const RcString& description) {
    if (!IsUsableExtension(extension)) return 0;
    LocalString key(UpperCopy(extension));
    if (FindFileType(key.s)) UnregisterFileType(key.s);
    LocalString listed(CutCommand(command));
    RegisteredFileType* type = new RegisteredFileType;
    type->Init();
    type->extension.Assign(key.s);
    type->command.Assign(command);
    type->description.Assign(description);
    // A class with the same command and description is shared. Only classes
    // that carry the command themselves (they have a description) qualify:
    // a class whose extension holds the command would leave this one
    // without any.
    for (int32_t i = 0; i <= g_FileTypes.LastIndex(); ++i) {
        const RegisteredFileType* other = static_cast<const RegisteredFileType*>(g_FileTypes.GetAt(i));
        if (other->className.length > 0 && other->description.length > 0 &&
            other->command.Equals(listed.s) && other->description.Equals(description))
            type->className.Assign(other->className);
    }
    int result = type->Write();
    if (result) {
        // Listed as a reload would list it.
        type->command.Assign(listed.s);
        g_FileTypes.Insert(type);
    } else {
        DestroyFileType(type);
    }
    NotifyAssociationsChanged();
    return result;
}

int UnregisterFileType(const RcString& extension) {
    RegisteredFileType* type = FindFileType(extension);
    if (!type) return 0;
    int result = type->RemoveKeys();
    LocalString ownClass(OwnClassName(type->extension));
    if (type->className.Equals(ownClass.s)) {
        LocalString doomed;
        doomed.s.Assign(type->className);
        for (int32_t i = 0; i <= g_FileTypes.LastIndex(); ++i) {
            const RegisteredFileType* other = static_cast<const RegisteredFileType*>(g_FileTypes.GetAt(i));
            if (other != type && other->className.Equals(type->className))
                doomed.s.Assign(GetText(kTextNoName));
        }
        HKEY key;
        if (doomed.s.length > 0 && RegOpenKeyPath(HKEY_CLASSES_ROOT, doomed.s, KEY_READ, &key)) {
            RegCloseKey(key);
            RegDeleteKeyTree(HKEY_CLASSES_ROOT, doomed.s);
        }
    }
    RemoveRegisteredFileTypeAt(&g_FileTypes, g_FileTypes.IndexOf(type));
    NotifyAssociationsChanged();
    return result;
}
