// libFuzzer target: the launch entry list's operations (append, remove, move) on any document,
// above all ones whose count and keys are far beyond what they hold. Each operation must finish
// in time and memory that follow the document's size (the smoke run sets -timeout and
// -rss_limit_mb), keep the count consistent, and leave a document that parses back the same.
#include "settings/errors.h"
#include "settings/inidocument.h"
#include "settings/launchlist.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Reads a number from the front of the input's last bytes; the rest is the document.
int Take(std::string_view& ops) {
    if (ops.empty()) return 1;
    const unsigned char b = static_cast<unsigned char>(ops.front());
    ops.remove_prefix(1);
    switch (b % 4) {
        case 0:
            return b / 4;  // small
        case 1:
            return INT_MAX - b / 4;  // at the top of the range
        case 2:
            return -(b / 4);  // out of range below
        default:
            return 1000 * (b / 4) + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t opsSize = std::min<std::size_t>(input.size(), 8);
    std::string_view ops = input.substr(input.size() - opsSize);
    auto doc = settings::IniDocument::Parse(input.substr(0, input.size() - opsSize));
    const std::size_t before = doc.Serialize().size();

    while (!ops.empty()) {
        const int op = static_cast<unsigned char>(ops.front()) % 3;
        ops.remove_prefix(1);
        const int count = doc.ReadInteger("BUTTON", "count");
        try {
            if (op == 0) {
                auto added = settings::AppendEntry(doc, "/fuzz/target", true);
                if (added.number != std::max(count, 0) + 1) std::abort();
            } else if (op == 1) {
                const int k = Take(ops);
                const bool removed = settings::RemoveEntry(doc, k);
                if (removed != (k >= 1 && k <= count)) std::abort();
                if (doc.ReadInteger("BUTTON", "count") != (removed ? count - 1 : count))
                    std::abort();
            } else {
                const int from = Take(ops), to = Take(ops);
                const std::string target = doc.ReadString("OnClick", settings::EntryKey(from));
                const bool moved = settings::MoveEntry(doc, from, to);
                if (doc.ReadInteger("BUTTON", "count") != count) std::abort();
                if (moved && doc.ReadString("OnClick", settings::EntryKey(to)) != target)
                    std::abort();
            }
        } catch (const settings::UnstorableValue&) {
            // a list that cannot grow: nothing was written
        }
    }
    const std::string after = doc.Serialize();
    // Each operation adds at most a few keys per key the document held, never one per count.
    if (after.size() > 64 * (before + 64)) std::abort();
    if (settings::IniDocument::Parse(after).Serialize() != after) std::abort();
    return 0;
}
