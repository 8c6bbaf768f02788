#pragma once
// A configuration text ("[section]" lines and "key=value" lines, as the
// configuration file holds them) as the menu loaders' store, and a maker of
// plain entry records, so the loaders run without windows: in the native
// tests and in the fuzzer.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "menus/trees/menu_store_source.h"
#include "menus/trees/menu_tree_loader.h"

class TextStore final : public MenuStoreSource {
public:
    // Lines end with '\n' (a '\r' before it is dropped); blanks around a
    // line, a key and a value are trimmed, as the file reader does.
    explicit TextStore(const std::string& text) {
        std::map<std::string, std::string>* current = nullptr;
        size_t at = 0;
        while (at <= text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = Trim(text.substr(at, end - at));
            at = end + 1;
            if (line.empty()) continue;
            if (line[0] == '[') {
                const size_t close = line.find(']');
                current = close == std::string::npos ? nullptr : &sections_[line.substr(1, close - 1)];
                continue;
            }
            if (!current) continue;
            const size_t equals = line.find('=');
            if (equals == std::string::npos)
                (*current)[line] = "";
            else
                (*current)[Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
        }
    }
    bool FindValue(const char* section, const char* key, StoreText* value) override {
        auto found = sections_.find(section);
        if (found == sections_.end()) return false;
        auto pair = found->second.find(key);
        if (pair == found->second.end()) return false;
        *value = StoreText{pair->second.data(), int32_t(pair->second.size())};
        return true;
    }
    bool SectionExists(const char* section) override { return sections_.count(section) != 0; }
    void DeleteSection(const char* section) override { sections_.erase(section); }
    bool Has(const std::string& section) const { return sections_.count(section) != 0; }

private:
    static std::string Trim(const std::string& text) {
        size_t start = text.find_first_not_of(" \r");
        if (start == std::string::npos) return "";
        size_t end = text.find_last_not_of(" \r");
        return text.substr(start, end - start + 1);
    }
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

// An entry as the native side makes it: its kind and its name (a folder's
// name, a command entry's section).
struct PlainEntry {
    enum Kind { kFolder, kCommand, kRoot } kind;
    std::string name;
    int32_t icon;
};

// Command entries are accepted when their section holds a kind of 0 to 32
// under "Kind", as the program's Commands are.
class PlainMaker final : public MenuEntryMaker {
public:
    explicit PlainMaker(TextStore* store) : store_(store) {}
    void* MakeFolder(const char* name, int32_t length, int32_t iconId) override {
        return Keep(new PlainEntry{PlainEntry::kFolder, std::string(name, size_t(length)), iconId});
    }
    void* MakeCommand(const char* section) override {
        int32_t kind = 0;
        if (!ReadStoreNumber(*store_, section, "Kind", 0, 32, &kind)) return nullptr;
        return Keep(new PlainEntry{PlainEntry::kCommand, section, -1});
    }
    void* MakeRoot() override { return Keep(new PlainEntry{PlainEntry::kRoot, "\\", -1}); }
    void Discard(void* entry) override {
        live_.erase(entry);
        delete static_cast<PlainEntry*>(entry);
    }
    size_t Live() const { return live_.size(); }

private:
    void* Keep(PlainEntry* entry) {
        live_.insert(entry);
        return entry;
    }
    TextStore* store_;
    std::set<void*> live_;
};

// The names the native side stores under.
inline const MenuStoreNames& PlainNames() {
    static const MenuStoreNames names = {"TreeNumber", "Entries", "MenuEntry", " ", "Shown", "Folder",
                                         "Depth", "Name", "Icon", "Yes", "No", "MitPfad", "Mask", "MenuDefinitions",
                                         "Count", "MenuDefinition", "Menu"};
    return names;
}
