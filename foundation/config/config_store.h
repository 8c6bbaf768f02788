#pragma once
#include <cstdint>

#include "foundation/text/rc_string.h"
#include "foundation/containers/sorted_vector.h"
#include "foundation/tasks/task_lock.h"
// The configuration store: every option of the program as named sections of
// key/value pairs, read from the configuration file at start and written back
// at the end (config_file.h). Sections are ordered by name and pairs by key,
// both case-sensitive byte order.
//
// A section name "!" + 8 hexadecimal digits is anonymous: it names the pair
// vector of an object in memory (a command's parameters) that was registered
// in the anonymous-section table, never a section of the store. An anonymous
// name whose object is not (or no longer) registered names nothing.
// Every function here that takes a section name accepts such names unless it
// says otherwise.

// Texts of the store (ids of the text table).
constexpr int kTextSetNameJoin = 23;          // joins family and set name of a listed section
constexpr int kTextConfigFileName = 38;       // the file name in the program directory
constexpr int kTextIndexSection = 41;         // the index of listed sections
constexpr int kTextDamagedConfigQuestion = 42;
constexpr int kTextGeneralSection = 43;
constexpr int kTextVersionKey = 44;
constexpr int kTextNumericSettingsKey = 60;
constexpr int kTextBadNumericSettings = 61;
constexpr int kTextDriveDirectoriesPrefix = 62;  // + "X:" per drive
constexpr int kTextConfigSaveFailed = 63;
constexpr int kTextFalseWord = 65;
constexpr int kTextTrueWord = 66;

struct ConfigPair {
    RcString key;    // first member: pair vectors order by it as a string
    RcString value;
};

struct ConfigSection {
    RcString name;        // first member: the store orders by it as a string
    SortedVector pairs;   // owns its ConfigPairs, ordered by key
    int32_t listed;       // 1: a named settings set entered in the index section
};

// All sections, owning, ordered by name. Exists from CreateConfigStore (or
// LoadConfig) to FreeConfigStore (or SaveConfig).
extern SortedVector g_ConfigSections;
// Held by code that reads or writes a group of related keys across switch
// points.
extern TaskLock g_ConfigLock;
// While non-zero, every write, clear, create and delete sets g_ConfigModified.
extern int32_t g_ConfigTrackChanges;
// Set by every change that must be saved at exit.
extern int32_t g_ConfigModified;
// Set when the program runs without its stored configuration (the command
// line asked for it, the file could not be opened, or the user discarded a
// damaged one); modules that load sections of their own skip them then.
extern int32_t g_StartWithoutConfig;
inline int32_t& g_NoStoredConfig = g_StartWithoutConfig;
// The save generation counter used for numbered section names.
extern int32_t g_SaveGeneration;

// An empty, unmodified store with a free lock and change tracking on; an
// existing store is freed first. LoadConfig starts with it.
void CreateConfigStore();
// Frees every section and pair.
void FreeConfigStore();

void LockConfig();
void UnlockConfig();
bool IsConfigLocked();
void SetConfigChangeTracking(int on);
// Sets g_ConfigModified when tracking is on.
void NoteConfigChange();

// The section's pair vector (for an anonymous name the object's), or null.
SortedVector* FindConfigSection(const RcString& name);
// The value, or null when the section or the key is missing.
const RcString* FindConfigValue(const RcString& section, const RcString& key);
bool ConfigSectionExists(const RcString& name);
// The section emptied of its pairs; a missing named section is created
// (listed 0). For an anonymous name the object's pairs are emptied and null is
// returned.
SortedVector* CreateConfigSection(const RcString& name);
// Removes all pairs (anonymous sections too).
void ClearConfigSection(const RcString& name);
// Removes a named section with everything in it.
void DeleteConfigSection(const RcString& name);
// A new non-owning vector (by name) of the sections whose names begin with
// prefix. The caller frees it: ClearConfigSectionVector, then delete.
SortedVector* ListConfigSectionsByPrefix(const RcString& prefix);
// The name of the first section, in name order, that begins with prefix and is
// listed; the empty text when none.
[[nodiscard]] RcString FindListedSectionByPrefix(const RcString& prefix);
// For each key of the section that begins with '!': a new pair (the key
// without its '!', the value) inserted into pairs.
void CollectMarkedKeys(const RcString& section, SortedVector* pairs);

// Named sections only (anonymous names give null / do nothing).
ConfigSection* FindNamedConfigSection(const RcString& name);
// A new named section (listed 0) without marking the store modified; null
// when the name is taken or anonymous.
ConfigSection* AddNamedConfigSection(const RcString& name);
// Renames a named section; 0 when it is missing or the new name is taken or
// anonymous.
int RenameConfigSection(const RcString& oldName, const RcString& newName);
// A new section newName with copies of the pairs of source; 0 when source is
// missing or newName is taken or anonymous.
int CopyConfigSection(const RcString& source, const RcString& newName);

// Pair vectors: the initial form (owning, by key) and the write primitive.
void InitConfigPairVector(SortedVector* pairs);
// Replaces the value of key, or inserts a new pair in key order.
void SetConfigPair(SortedVector* pairs, const RcString& key, const RcString& value);
ConfigPair* FindConfigPair(const SortedVector* pairs, const RcString& key);

// Anonymous sections. Register gives the object's pair vector an id (the
// same id while it stays registered); Unregister forgets it, after which its
// names resolve to nothing. An owner unregisters before its pair vector goes.
uint32_t RegisterAnonymousSection(SortedVector* pairs);
void UnregisterAnonymousSection(SortedVector* pairs);
// "!" + 8 upper-case hexadecimal digits naming the pair vector, registering
// it when needed. "!00000000" (which names nothing) when the table is full.
[[nodiscard]] RcString MakeAnonymousSectionName(SortedVector* pairs);
// Whether a section name has the anonymous form (begins with '!').
bool IsAnonymousSectionName(const RcString& name);
// The registered pair vector of an anonymous name, or null.
SortedVector* ResolveAnonymousSection(const RcString& name);

// Typed clean-up (container_cleanup.h forms).
void ClearConfigPairVector(SortedVector* pairs);
void ClearConfigSectionVector(SortedVector* sections);
void RemoveConfigSectionAt(SortedVector* sections, int32_t index);
