// The launch entry list: load, append, remove, and entry naming.
#include "settings/launchlist.h"

#include "settings/errors.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace settings {
namespace {

constexpr const char* kPositionSection = "POSITION";
constexpr const char* kTopKey = "top";
constexpr const char* kLeftKey = "left";
constexpr const char* kButtonSection = "BUTTON";
constexpr const char* kCountKey = "count";
constexpr const char* kTargetSection = "OnClick";
constexpr const char* kNameSection = "Button_Name";

// n for a key spelled "BTN<n>" (any case, n decimal without leading zeros), else 0.
int NumberOfKey(std::string_view key) {
    if (key.size() < 4 || key.size() > 13 || !EqualsIgnoreCase(key.substr(0, 3), "BTN")) return 0;
    std::string_view digits = key.substr(3);
    if (digits.front() == '0') return 0;
    long long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        if (n > INT_MAX) return 0;
    }
    return static_cast<int>(n);
}

}  // namespace

std::string EntryKey(int n) { return "BTN" + std::to_string(n); }

std::string EntryName(std::string_view path, bool isFile) {
    // '/' is a single byte that never occurs inside a multibyte UTF-8 character, so the cut
    // below can never split one.
    std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (isFile) return std::string(last);
    std::string_view shown = last.empty() ? path : last;
    return std::string("[").append(shown).append("]");
}

LoadedList LoadEntries(const IniDocument& doc, int limit) {
    LoadedList list;
    list.count = doc.ReadInteger(kButtonSection, kCountKey);
    int listed = std::clamp(list.count, 0, std::max(limit, 0));
    list.entries.reserve(static_cast<std::size_t>(listed));
    for (int n = 1; n <= listed; ++n) {
        LaunchEntry e;
        e.number = n;
        e.key = EntryKey(n);
        e.target = doc.ReadString(kTargetSection, e.key);
        e.name = doc.ReadString(kNameSection, e.key);
        list.entries.push_back(std::move(e));
    }
    return list;
}

BarSettings ReadBar(const SettingsStore& store, int limit) {
    const IniDocument doc = store.Read();
    BarSettings bar;
    bar.top = doc.ReadInteger(kPositionSection, kTopKey);
    bar.left = doc.ReadInteger(kPositionSection, kLeftKey);
    bar.list = LoadEntries(doc, limit);
    return bar;
}

void PositionSave(SettingsStore& store, int top, int left) {
    store.Update([&](IniDocument& doc) {
        doc.WriteInteger(kPositionSection, kTopKey, top);
        doc.WriteInteger(kPositionSection, kLeftKey, left);
    });
}

LoadedList LaunchList::Load(int limit) const { return LoadEntries(store_.Read(), limit); }

Appended AppendEntry(IniDocument& doc, std::string_view path, bool isFile) {
    const int count = std::max(doc.ReadInteger(kButtonSection, kCountKey), 0);
    if (count == INT_MAX) throw UnstorableValue("the list cannot grow");
    const int n = count + 1;
    const std::string key = EntryKey(n);
    std::string name = EntryName(path, isFile);
    // Every value is checked before the first write, so a refusal changes nothing.
    IniDocument::CheckStorable(kTargetSection, key, path);
    IniDocument::CheckStorable(kNameSection, key, name);
    doc.WriteInteger(kButtonSection, kCountKey, n);
    doc.WriteString(kTargetSection, key, path);
    doc.WriteString(kNameSection, key, name);
    return {n, std::move(name)};
}

namespace {

// The numbers n in [lo, hi] for which BTN<n> exists in either section, ascending, once each.
std::vector<int> PresentNumbers(const IniDocument& doc, int lo, int hi) {
    std::vector<int> present;
    auto note = [&](std::string_view key) {
        const int n = NumberOfKey(key);
        if (n >= lo && n <= hi) present.push_back(n);
    };
    doc.ForEachKey(kTargetSection, note);
    doc.ForEachKey(kNameSection, note);
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    return present;
}

struct Values {
    std::string target, name;
};

Values ValuesOf(const IniDocument& doc, int n) {
    const std::string key = EntryKey(n);
    return {doc.ReadString(kTargetSection, key), doc.ReadString(kNameSection, key)};
}

void WriteValues(IniDocument& doc, int n, const Values& v) {
    const std::string key = EntryKey(n);
    doc.WriteString(kTargetSection, key, v.target);
    doc.WriteString(kNameSection, key, v.name);
}

}  // namespace

bool RemoveEntry(IniDocument& doc, int k) {
    const int count = doc.ReadInteger(kButtonSection, kCountKey);
    if (k < 1 || k > count) return false;
    // BTN<j> takes BTN<j+1>'s values for j = k .. count. Where neither key exists the write would
    // only add an empty key that reads like the absent one, so only the keys present and the
    // ones just below them are visited: the cost follows the file, not the count.
    std::vector<int> touched;
    for (int n : PresentNumbers(doc, k, count)) {
        if (n > k) touched.push_back(n - 1);
        touched.push_back(n);
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    if (touched.empty() || touched.front() != k) touched.insert(touched.begin(), k);
    for (int j : touched) {  // ascending: BTN<j+1> is read before it is written
        WriteValues(doc, j, j == INT_MAX ? Values{} : ValuesOf(doc, j + 1));
    }
    doc.WriteInteger(kButtonSection, kCountKey, count - 1);
    return true;
}

bool MoveEntry(IniDocument& doc, int from, int to) {
    const int count = doc.ReadInteger(kButtonSection, kCountKey);
    if (from < 1 || from > count || to < 1 || to > count || from == to) return false;
    const int lo = std::min(from, to), hi = std::max(from, to);
    // Where each position's values go: `from` to `to`, the ones between one step toward `from`.
    auto dest = [&](int p) {
        if (p == from) return to;
        return from < to ? p - 1 : p + 1;
    };
    std::vector<int> present = PresentNumbers(doc, lo, hi);
    if (!std::binary_search(present.begin(), present.end(), from)) {
        present.insert(std::lower_bound(present.begin(), present.end(), from), from);
    }
    // Read everything first, then write: the destinations overlap the sources.
    std::vector<std::pair<int, Values>> moves;
    moves.reserve(present.size() * 2);
    for (int p : present)
        moves.emplace_back(dest(p), ValuesOf(doc, p));
    // A present key whose values leave and that nothing present moves into becomes empty.
    for (int p : present) {
        const int source = p == to ? from : (from < to ? p + 1 : p - 1);
        if (!std::binary_search(present.begin(), present.end(), source))
            moves.emplace_back(p, Values{});
    }
    std::sort(moves.begin(), moves.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [n, v] : moves)
        WriteValues(doc, n, v);
    return true;
}

bool EntryIs(const IniDocument& doc, int k, std::string_view target, std::string_view name) {
    const int count = doc.ReadInteger(kButtonSection, kCountKey);
    if (k < 1 || k > count) return false;
    const Values v = ValuesOf(doc, k);
    return v.target == target && v.name == name;
}

Appended LaunchList::Append(std::string_view path, bool isFile) {
    Appended result;
    store_.Update([&](IniDocument& doc) { result = AppendEntry(doc, path, isFile); });
    return result;
}

void LaunchList::Remove(int k) {
    store_.Update([&](IniDocument& doc) { RemoveEntry(doc, k); });
}

bool LaunchList::RemoveIf(int k, std::string_view target, std::string_view name) {
    bool removed = false;
    store_.Update(
        [&](IniDocument& doc) { removed = EntryIs(doc, k, target, name) && RemoveEntry(doc, k); });
    return removed;
}

bool LaunchList::MoveIf(int from, int to, std::string_view target, std::string_view name) {
    bool moved = false;
    store_.Update([&](IniDocument& doc) {
        moved = EntryIs(doc, from, target, name) && MoveEntry(doc, from, to);
    });
    return moved;
}

std::string LaunchList::TargetOf(std::string_view key) const {
    return store_.Read().ReadString(kTargetSection, key);
}

}  // namespace settings
