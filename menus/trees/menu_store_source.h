#pragma once
#include <cstdint>
// What the menu loaders read: values of named sections in the configuration
// store, reached through an interface so that the loaders stay free of
// windows (the program hands them the store, the fuzzer and the native
// tests a parsed configuration text).

// A value: its bytes (not NUL-terminated) and their count.
struct StoreText {
    const char* text;
    int32_t length;
};

class MenuStoreSource {
public:
    // The value of key in section; false when the section or the key is
    // missing.
    virtual bool FindValue(const char* section, const char* key, StoreText* value) = 0;
    virtual bool SectionExists(const char* section) = 0;
    // Removes a section the loader has read (without marking the
    // configuration changed).
    virtual void DeleteSection(const char* section) = 0;

protected:
    ~MenuStoreSource() = default;
};

// The section names, key names and words of the menu configuration (texts
// of the program's text table, handed in by the caller).
struct MenuStoreNames {
    const char* treeNumberKey;     // the number of a tree's entry sections
    const char* entryCountKey;     // how many entries a tree has
    const char* entryPrefix;       // entry section: prefix + tree number + joiner + index
    const char* joiner;
    const char* visibleKey;        // boolean: a shown row (null: trees without shown rows)
    const char* folderKey;         // boolean
    const char* depthKey;          // 0 .. kMaxMenuTreeDepth
    const char* nameKey;           // a folder's or a definition's name
    const char* iconKey;           // a folder's icon id
    const char* trueWord;
    const char* falseWord;
    const char* maskCountKey;      // a definition's number of masks
    const char* maskPrefix;        // mask key: prefix + index
    const char* definitionsSection;
    const char* definitionCountKey;
    const char* definitionPrefix;  // definition section: prefix + index
    const char* unnamedMenu;       // the name a definition without one gets
};

// Section and key names built from a prefix and numbers; longer names than
// the buffer holds are refused (the names are the program's own).
class StoreName {
public:
    // prefix + number (decimal); false when it does not fit.
    bool Compose(const char* prefix, int64_t number);
    // prefix + first + joiner + second.
    bool Compose(const char* prefix, int64_t first, const char* joiner, int64_t second);
    const char* CStr() const { return text_; }
    int32_t Length() const { return length_; }

private:
    bool Append(const char* part);
    bool AppendNumber(int64_t number);

    static constexpr int32_t kCapacity = 160;
    char text_[kCapacity] = {};
    int32_t length_ = 0;
};

// A decimal number (blanks at either end, an optional '-') within
// [min, max]; false otherwise.
bool ParseStoreNumber(StoreText value, int32_t min, int32_t max, int32_t* number);
// The true or the false word; false for anything else.
bool ParseStoreBool(StoreText value, const MenuStoreNames& names, bool* flag);
// A number read from section; false when missing or out of range.
bool ReadStoreNumber(MenuStoreSource& source, const char* section, const char* key, int32_t min, int32_t max,
                     int32_t* number);
bool ReadStoreBool(MenuStoreSource& source, const MenuStoreNames& names, const char* section, const char* key,
                   bool* flag);
