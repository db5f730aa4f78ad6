// The settings file's layout, in one place: the bar's position (POSITION: top, left) and the
// launch entry list (BUTTON: count; OnClick: targets; Button_Name: names, keyed BTN1, BTN2, ...).
// Nothing outside this file spells a section or key name.
#pragma once

#include "settings/inidocument.h"
#include "settings/settingsstore.h"

#include <string>
#include <string_view>
#include <vector>

namespace settings {

// A registered file or folder: number n from 1, key "BTN<n>", target path and display name.
struct LaunchEntry {
    int number = 0;
    std::string key;
    std::string target;
    std::string name;
};

// "BTN" followed by n in decimal.
std::string EntryKey(int n);

// The name an entry gets from its path. The last component is the text after the last '/'.
// A file is named by its last component; a folder by "[" + last component + "]", or by
// "[" + the whole path + "]" when the last component is empty ("/" -> "[/]").
std::string EntryName(std::string_view path, bool isFile);

// What a load found: the stored count (may be negative or far above what is listed) and the
// entries 1 .. min(count, limit) in ascending order.
struct LoadedList {
    int count = 0;
    std::vector<LaunchEntry> entries;
};

// Reads the list from an already-read document; at most `limit` entries are listed.
LoadedList LoadEntries(const IniDocument& doc, int limit);

// What the bar is built from, in one read of the file: its position (0 where missing or
// malformed) and the list.
struct BarSettings {
    int top = 0;
    int left = 0;
    LoadedList list;
};
BarSettings ReadBar(const SettingsStore& store, int limit);

// Writes the bar's top, then its left (one transaction). Throws WriteError when refused.
void PositionSave(SettingsStore& store, int top, int left);

// The list's operations on a document in memory; LaunchList runs each as one transaction on the
// file. Each costs O(S log S) in time and memory for a document of S bytes, whatever its count.

// Appends an entry: count := count + 1 (a count below 0 counts as 0), its target and its name.
// Returns the new entry's number and name. Throws UnstorableValue, changing nothing, for a path
// the file cannot hold or a list that cannot grow.
struct Appended {
    int number = 0;
    std::string name;
};
Appended AppendEntry(IniDocument& doc, std::string_view path, bool isFile);

// Removes entry k: entries k+1 .. count move down by one, the last keeps two empty values,
// count := count - 1. Only keys that exist, or whose upper neighbour exists, are written: a key
// that exists in neither section stays absent, which reads the same (empty). A k outside
// 1 .. count changes nothing and returns false.
bool RemoveEntry(IniDocument& doc, int k);

// Moves entry `from` to position `to`; the entries between shift by one toward `from`'s old
// place. Both sections move together and the count stays. Only keys that exist, or that receive
// an existing key's values, are written. `from` or `to` outside 1 .. count, or equal, changes
// nothing and returns false.
bool MoveEntry(IniDocument& doc, int from, int to);

// True when entry k is in the list (1 .. count) with exactly this target and name.
bool EntryIs(const IniDocument& doc, int k, std::string_view target, std::string_view name);

class LaunchList {
  public:
    explicit LaunchList(SettingsStore& store) : store_(store) {}

    // One read of the file: count and entries 1 .. min(count, limit).
    LoadedList Load(int limit) const;

    // AppendEntry as one transaction. Throws WriteError (the file unchanged) when the write is
    // refused or the path cannot be stored (a line break or NUL in it, or longer than the file
    // can read back).
    Appended Append(std::string_view path, bool isFile);

    // RemoveEntry(k) as one transaction. Throws WriteError (the file unchanged) when refused.
    void Remove(int k);

    // Removes entry k only when, under the file's lock, it still has this target and name (the
    // ones a menu showed); true when it did. A list changed by another copy meanwhile is left
    // as it is. Throws WriteError (the file unchanged) when refused.
    bool RemoveIf(int k, std::string_view target, std::string_view name);

    // MoveEntry as one transaction, only when entry `from` still has this target and name;
    // true when it moved. Throws WriteError (the file unchanged) when refused.
    bool MoveIf(int from, int to, std::string_view target, std::string_view name);

    // The OnClick value of `key` read afresh from the file; empty when missing.
    std::string TargetOf(std::string_view key) const;

  private:
    SettingsStore& store_;
};

}  // namespace settings
