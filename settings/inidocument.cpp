// IniDocument: parsing, lookup, editing and serialising of profile-style INI text.
#include "settings/inidocument.h"

#include "settings/errors.h"

#include <iterator>
#include <limits>

namespace settings {
namespace {

// Blank means only space and tab. Other whitespace, such as a lone '\r' inside a line, counts as
// text and survives trimming.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only ASCII letters are folded, so section and key names match case-insensitively for A–Z only;
// bytes of UTF-8 names must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The view is given length 3 so that it contains the NUL; a bare literal would end at the NUL and
// search only "\r\n".
bool HasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A value reads back as written unless trimming or quote stripping would change it.
bool NeedsQuotes(std::string_view v) {
    // Example: " a" is written as "\" a\"", and RawValueOf trims then strips the quotes, giving "
    // a" back. "\"x\"" is written with a second pair of quotes, so only the outer pair is stripped
    // on reading.
    if (v.empty()) return false;
    if (IsBlank(v.front()) || IsBlank(v.back())) return true;
    return v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'');
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// Only leading spaces are skipped, not tabs, and any trailing character makes the whole text
// invalid. "$FFFFFFFF" gives -1, "$" gives the fallback, and "2147483648" gives the fallback while
// "-2147483648" is accepted.
std::int32_t ParseInteger(std::string_view text, std::int32_t fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string_view s = text.substr(i);
    if (s.empty()) return fallback;

    std::size_t hexStart = 0;
    if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') {
        hexStart = 1;
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hexStart = 2;
    }
    if (hexStart != 0) {
        std::string_view digits = s.substr(hexStart);
        if (digits.empty()) return fallback;
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) return fallback;
            // "0x00000010" still counts as 2 significant digits; "0x0" has none and returns 0.
            if (significant == 0 && d == 0) continue;  // leading zeros are not counted
            if (++significant > 8) return fallback;
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        return static_cast<std::int32_t>(value);  // above 7FFFFFFF wraps to negative
    }

    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return fallback;
    // The negative limit is 2147483648 so that INT32_MIN is reachable. It is computed in 64 bits
    // because negating the 32-bit minimum would overflow.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return fallback;
        value = value * 10 + (c - '0');
        if (value > limit) return fallback;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

IniDocument::IniDocument() = default;
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    // A UTF-8 byte-order mark is remembered and dropped here, and Serialize writes it back.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.bom_ = true;
        bytes.remove_prefix(3);
    }
    bool styleSet = false;
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A final line without '\n' gets an empty eol, so the document ends exactly as it did.
        std::size_t nl = bytes.find('\n', pos);
        Line line;
        std::string_view text;
        if (nl == std::string_view::npos) {
            text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            text = bytes.substr(pos, nl - pos);
            pos = nl + 1;
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                line.eol = "\r\n";
            } else {
                line.eol = "\n";
            }
            // The first line that ends with '\n' sets the line ending used for every line this
            // document adds later.
            if (!styleSet) {
                doc.style_ = line.eol;
                styleSet = true;
            }
        }
        line.text.assign(text);

        std::string_view trimmed = Trim(text);
        // A line that starts with '[' but has no ']' is not a header; it falls through and may
        // even be classified as a key such as "[abc".
        if (!trimmed.empty() && trimmed.front() == '[') {
            std::size_t close = trimmed.find(']');
            if (close != std::string_view::npos) {
                // The previous section is complete here, so its trailing blank lines can be split
                // off now.
                if (current) SplitTail(*current);
                auto section = std::make_unique<Section>();
                section->header = std::move(line);
                // "[ Main ] junk" is indexed as "main": the text between the brackets is trimmed
                // and lowered, and anything after ']' is ignored.
                std::string key = Lower(Trim(trimmed.substr(1, close - 1)));
                // When a section name repeats, the first one stays indexed. Later duplicates are
                // kept as text but their keys cannot be looked up.
                doc.sectionIndex_.try_emplace(std::move(key), doc.sections_.size());
                doc.sections_.push_back(std::move(section));
                current = doc.sections_.back().get();
                continue;
            }
        }
        if (current) {
            // Classify must run before push_back, because it records body.size() as the index this
            // line is about to take.
            doc.Classify(line, current);
            current->body.push_back(std::move(line));
        } else {
            doc.preamble_.push_back(std::move(line));
        }
    }
    if (current) SplitTail(*current);
    return doc;
}

// Moves the section's trailing blank lines into its tail, once, so that appending a key never
// has to look for its place again.
void IniDocument::SplitTail(Section& section) {
    // Blank lines are never keys, so moving only the trailing run leaves every index in `keys`
    // valid.
    std::size_t at = section.body.size();
    while (at > 0 && Trim(section.body[at - 1].text).empty())
        --at;
    section.tail.assign(
        std::make_move_iterator(section.body.begin() + static_cast<std::ptrdiff_t>(at)),
        std::make_move_iterator(section.body.end()));
    section.body.resize(at);
}

// Marks `line` as a key line when it has one, and indexes it in `owner` (first one wins).
void IniDocument::Classify(Line& line, Section* owner) {
    const std::string& t = line.text;
    std::size_t b = 0;
    while (b < t.size() && IsBlank(t[b]))
        ++b;
    // A line is a comment when ';' is its first non-blank character; a ';' later on is part of the
    // key or value.
    if (b == t.size() || t[b] == ';') return;
    std::size_t eq = t.find('=', b);
    if (eq == std::string::npos) return;
    // The key ends at the first '=', with blanks before it trimmed; any later '=' belongs to the
    // value.
    std::size_t e = eq;
    while (e > b && IsBlank(t[e - 1]))
        --e;
    if (e == b) return;  // "=value" names no key
    line.isKey = true;
    line.keyBegin = b;
    line.keyEnd = e;
    line.valueBegin = eq + 1;
    owner->keys.try_emplace(Lower(std::string_view(t).substr(b, e - b)), owner->body.size());
}

// The key keeps the file's own case; only the index key is lowered.
std::string_view IniDocument::KeyOf(const Line& line) {
    return std::string_view(line.text).substr(line.keyBegin, line.keyEnd - line.keyBegin);
}

std::string_view IniDocument::RawValueOf(const Line& line) {
    // One matching pair of outer quotes is removed after trimming. Nothing inside is unescaped.
    std::string_view v = Trim(std::string_view(line.text).substr(line.valueBegin));
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

IniDocument::Section* IniDocument::FindSection(std::string_view section) {
    auto it = sectionIndex_.find(Lower(section));
    return it == sectionIndex_.end() ? nullptr : sections_[it->second].get();
}

const IniDocument::Section* IniDocument::FindSection(std::string_view section) const {
    // The non-const overload only reads, so delegating to it does not modify the document.
    return const_cast<IniDocument*>(this)->FindSection(section);
}

const IniDocument::Line* IniDocument::FindLine(std::string_view section,
                                               std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    auto it = s->keys.find(Lower(key));
    return it == s->keys.end() ? nullptr : &s->body[it->second];
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key) const {
    const Line* line = FindLine(section, key);
    // A missing key reads as an empty string, just like an empty value; HasKey tells the two
    // apart.
    if (!line) return {};
    std::string_view v = RawValueOf(*line);
    // Truncating here matches CheckStorable's limit, so anything written reads back in full.
    return std::string(v.substr(0, kMaxValueBytes));
}

std::int32_t IniDocument::ReadInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
    // A missing key or a value that is not a number both give `fallback`.
    return ParseInteger(ReadString(section, key), fallback);
}

bool IniDocument::HasKey(std::string_view section, std::string_view key) const {
    return FindLine(section, key) != nullptr;
}

IniDocument::Line IniDocument::MakeKeyLine(std::string_view key, std::string_view value) const {
    Line line;
    line.text.reserve(key.size() + value.size() + 3);
    line.text.append(key).push_back('=');
    // valueBegin is set before any opening quote, so RawValueOf finds the quotes and strips them.
    line.valueBegin = line.text.size();
    if (NeedsQuotes(value)) {
        line.text.append("\"").append(value).append("\"");
    } else {
        line.text.append(value);
    }
    line.eol = style_;
    line.isKey = true;
    line.keyBegin = 0;
    line.keyEnd = key.size();
    return line;
}

void IniDocument::CheckStorable(std::string_view section, std::string_view key,
                                std::string_view value) {
    // Each check refuses text that would read back differently. A line break would split the line,
    // ']' would end the header early, '=' would split the key, and a leading '[' or ';' would make
    // a header or a comment. Outer blanks would be trimmed on reading. The check throws before
    // anything changes.
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) {
        throw UnstorableValue("line break or NUL in a settings value");
    }
    if (section.empty() || Trim(section) != section || section.find(']') != section.npos) {
        throw UnstorableValue("section name cannot be stored");
    }
    if (key.empty() || Trim(key) != key || key.find('=') != key.npos || key.front() == '[' ||
        key.front() == ';') {
        throw UnstorableValue("key name cannot be stored");
    }
    if (value.size() > kMaxValueBytes) throw UnstorableValue("value too long to read back");
}

void IniDocument::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    CheckStorable(section, key, value);

    Section* s = FindSection(section);
    if (!s) {
        // The line that is last now gets a line end before the new section follows it.
        Line* last = nullptr;
        // The last line in document order is the final section's tail, else its body, else its
        // header.
        if (!sections_.empty()) {
            Section& final = *sections_.back();
            last = !final.tail.empty()  ? &final.tail.back()
                   : final.body.empty() ? &final.header
                                        : &final.body.back();
        } else if (!preamble_.empty()) {
            last = &preamble_.back();
        }
        // Without this, a file that ends without a newline would get the new header joined onto
        // its last line.
        if (last && last->eol.empty()) last->eol = style_;
        auto fresh = std::make_unique<Section>();
        fresh->header.text = std::string("[").append(section).append("]");
        fresh->header.eol = style_;
        // The lookup just failed, so try_emplace always inserts here.
        sectionIndex_.try_emplace(Lower(section), sections_.size());
        sections_.push_back(std::move(fresh));
        s = sections_.back().get();
    }

    auto it = s->keys.find(Lower(key));
    if (it != s->keys.end()) {
        Line& line = s->body[it->second];
        Line replaced = MakeKeyLine(key, value);
        // Keeping the old eol leaves a last line that has no newline still without one.
        replaced.eol = line.eol;
        // The line stays in place, so its index in `keys` stays valid. The key is rewritten in the
        // caller's case.
        line = std::move(replaced);
    } else {
        // After the last non-blank line, before the section's blank tail.
        Line& before = s->body.empty() ? s->header : s->body.back();
        // The line the new key follows gets an ending if it had none.
        if (before.eol.empty()) before.eol = style_;
        // The index is body.size() taken before push_back, which is the slot the new line will
        // occupy.
        s->keys.emplace(Lower(key), s->body.size());
        s->body.push_back(MakeKeyLine(key, value));
    }
    modified_ = true;
}

void IniDocument::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    // Written in decimal, which ParseInteger reads back exactly for every int32 value.
    WriteString(section, key, std::to_string(value));
}

std::string IniDocument::Serialize() const {
    // The first pass only measures, so `out` is allocated once.
    std::size_t size = bom_ ? 3 : 0;
    auto measure = [&size](const Line& l) { size += l.text.size() + l.eol.size(); };
    for (const Line& l : preamble_)
        measure(l);
    for (const auto& s : sections_) {
        measure(s->header);
        for (const Line& l : s->body)
            measure(l);
        for (const Line& l : s->tail)
            measure(l);
    }
    std::string out;
    out.reserve(size);
    if (bom_) out.append("\xEF\xBB\xBF");
    auto emit = [&out](const Line& l) { out.append(l.text).append(l.eol); };
    // Lines are emitted in document order: preamble, then each section's header, body and tail. An
    // unedited document reproduces its input byte for byte, including a lone last line without a
    // newline.
    for (const Line& l : preamble_)
        emit(l);
    for (const auto& s : sections_) {
        emit(s->header);
        for (const Line& l : s->body)
            emit(l);
        for (const Line& l : s->tail)
            emit(l);
    }
    return out;
}

}  // namespace settings
