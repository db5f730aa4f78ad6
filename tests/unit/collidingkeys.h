// Keys that all hash alike under the standard library's string hash (libstdc++'s 64-bit
// MurmurHash2 with its fixed seed): the input a hash-flooding attack on a settings file uses.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testutil {

namespace murmur {

inline constexpr std::uint64_t kMul = 0xc6a4a7935bd1e995ull;

inline std::uint64_t ShiftMix(std::uint64_t v) { return v ^ (v >> 47); }

inline std::uint64_t Inverse(std::uint64_t a) {  // a odd: its inverse modulo 2^64
    std::uint64_t x = a;
    for (int i = 0; i < 6; ++i)
        x *= 2 - a * x;
    return x;
}

// The mixing of one 8-byte block, and its inverse (the shift-xor by 47 is its own inverse).
inline std::uint64_t Mix(std::uint64_t k) { return ShiftMix(k * kMul) * kMul; }
inline std::uint64_t Unmix(std::uint64_t y) {
    static const std::uint64_t inv = Inverse(kMul);
    return ShiftMix(y * inv) * inv;
}

inline std::uint64_t Load(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

}  // namespace murmur

// `count` distinct 16-byte lower-case-stable keys, safe to write as INI key names, whose
// std::hash<std::string> values are all equal. For two 8-byte blocks the state after the first
// block is known, so the second block that lands on the same state can be solved for.
inline std::vector<std::string> CollidingKeys(std::size_t count) {
    using namespace murmur;
    const std::uint64_t h0 = 0xc70f6907ull ^ (16 * kMul);
    const std::string base = "aaaaaaaazzzzzzzz";
    const std::uint64_t target =
        ((h0 ^ Mix(Load(base.data()))) * kMul) ^ Mix(Load(base.data() + 8));
    auto safe = [](unsigned char c) {
        return c > ' ' && c != '=' && c != 0x7f && !(c >= 'A' && c <= 'Z') && c != ']';
    };
    std::vector<std::string> keys{base};
    for (std::uint64_t i = 1; keys.size() < count; ++i) {
        char first[8];
        std::uint64_t n = i;
        for (char& c : first) {  // base-26 lower-case letters
            c = static_cast<char>('a' + n % 26);
            n /= 26;
        }
        const std::uint64_t h1 = (h0 ^ Mix(Load(first))) * kMul;
        const std::uint64_t second = Unmix(target ^ h1);
        char bytes[8];
        std::memcpy(bytes, &second, 8);
        bool ok = true;
        for (char c : bytes)
            ok = ok && safe(static_cast<unsigned char>(c));
        if (ok) keys.push_back(std::string(first, 8) + std::string(bytes, 8));
    }
    return keys;
}

}  // namespace testutil
