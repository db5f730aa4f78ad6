// The INI engine: integer grammar, matching, value rules, in-place edits and exact bytes.
#include "settings/inidocument.h"

#include "collidingkeys.h"
#include "settings/errors.h"
#include "testutil.h"

#include <gtest/gtest.h>

using settings::IniDocument;
using settings::ParseInteger;

namespace {

// A text and the integer expected for it. 0 marks a text that is rejected.
struct IntCase {
    const char* text;
    std::int32_t expected;
};

TEST(ParseInteger, Grammar) {
    // Decimal covers exactly the int32 range. Hexadecimal takes a 0x, X or $ prefix, allows at
    // most eight significant digits and is read as a 32-bit pattern, so $FFFFFFFF is -1 and
    // $80000000 is the minimum.
    const IntCase cases[] = {
        {"3", 3},
        {" 3", 3},  // leading spaces are skipped
        {"+3", 3},
        {"-3", -3},
        {"0x3", 3},
        {"0X1f", 31},
        {"$3", 3},
        {"$00000003", 3},
        {"$000000003", 3},  // leading zeros are not significant digits
        {"X3", 3},
        {"x10", 16},
        {"-$3", 0},  // no sign before hexadecimal
        {"+0x3", 0},
        {"three", 0},
        {"3;", 0},  // the text must end after the digits
        {"3 ", 0},  // trailing blanks are the reader's job, not the parser's
        {"", 0},
        {"$", 0},
        {"0x", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"00000000000000000007", 7},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"$100000000", 0},  // nine significant digits
        {"$12G", 0},
    };
    for (const IntCase& c : cases) {
        // A failing case prints its text in quotes, so blank and empty texts can be told apart.
        EXPECT_EQ(ParseInteger(c.text), c.expected) << '"' << c.text << '"';
    }
    // A rejected text yields the second argument, 42 here. The one-argument calls above yield 0
    // for the same rejections.
    EXPECT_EQ(ParseInteger("junk", 42), 42);
}

// Unlike ParseInteger alone, the document path strips blanks and surrounding quotes first. That is
// why "3 " and "\"3\"" both give 3 here.
TEST(IniDocument, CountTextsAsReadFromTheFile) {
    // Blanks around the value are dropped before parsing, so "3 " loads three here.
    const IntCase cases[] = {{"3", 3},  {" 3", 3},        {"3 ", 3},  {"0x3", 3},
                             {"$3", 3}, {"$00000003", 3}, {"-$3", 0}, {"three", 0},
                             {"3;", 0}, {"\"3\"", 3},     {"", 0}};
    for (const IntCase& c : cases) {
        auto doc = IniDocument::Parse(std::string("[BUTTON]\ncount=") + c.text + "\n");
        EXPECT_EQ(doc.ReadInteger("BUTTON", "count"), c.expected) << '"' << c.text << '"';
    }
}

TEST(IniDocument, MatchingTrimmingAndQuotes) {
    // Section and key names are matched without regard to case or surrounding blanks. The document
    // also holds a duplicate section, a duplicate key, a comment and a line without '='.
    auto doc = IniDocument::Parse(
        "[ button ]\n"
        "  Count =   2  \n"
        "[OnClick]\n"
        "BTN1=  \"/opt/a b\"  \n"
        "BTN2='/x y'\n"
        "BTN3='unbalanced\n"
        "BTN4=\"\"\n"
        "BTN5=a=b\n"
        "; BTN6=commented\n"
        "BTN7\n"
        "BTN8=first\n"
        "btn8=second\n"
        "[onclick]\n"
        "BTN9=in a duplicate section\n");
    EXPECT_EQ(doc.ReadInteger("BUTTON", "count"), 2);
    EXPECT_EQ(doc.ReadString("button", "COUNT"), "2");
    EXPECT_EQ(doc.ReadString("OnClick", "BTN1"), "/opt/a b");
    EXPECT_EQ(doc.ReadString("OnClick", "BTN2"), "/x y");
    // A lone quote with no partner is kept as part of the value.
    EXPECT_EQ(doc.ReadString("OnClick", "BTN3"), "'unbalanced");
    EXPECT_EQ(doc.ReadString("OnClick", "BTN4"), "");
    // Only the first '=' splits key from value.
    EXPECT_EQ(doc.ReadString("OnClick", "BTN5"), "a=b");
    EXPECT_FALSE(doc.HasKey("OnClick", "; BTN6"));
    EXPECT_FALSE(doc.HasKey("OnClick", "BTN6"));
    // A line without '=' defines no key.
    EXPECT_FALSE(doc.HasKey("OnClick", "BTN7"));
    // Keys differing only in case are the same key, and the first one wins.
    EXPECT_EQ(doc.ReadString("OnClick", "BTN8"), "first");
    EXPECT_FALSE(doc.HasKey("OnClick", "BTN9"));  // the first section of a name is the one read
    EXPECT_EQ(doc.ReadString("Missing", "BTN1"), "");
    EXPECT_EQ(doc.ReadString("OnClick", "Missing"), "");
}

TEST(IniDocument, LongValuesAreCutTo2047Bytes) {
    std::string value(3000, 'v');
    auto doc = IniDocument::Parse("[OnClick]\nBTN1=" + value + "\n");
    // A 3000-byte value is read back as its first 2047 bytes.
    EXPECT_EQ(doc.ReadString("OnClick", "BTN1"), std::string(2047, 'v'));
}

TEST(IniDocument, TheFirstRunWritesGiveTheExampleFileByteForByte) {
    // Repeated writes to top and left replace the values in place, so the second pair adds no
    // lines. The serialized result must match the fixture byte for byte.
    IniDocument doc;
    doc.WriteInteger("POSITION", "top", 120);
    doc.WriteInteger("POSITION", "left", 300);
    doc.WriteInteger("BUTTON", "count", 1);
    doc.WriteString("OnClick", "BTN1", "C:\\Tools\\edit.exe");
    doc.WriteString("Button_Name", "BTN1", "edit.exe");
    doc.WriteInteger("POSITION", "top", 120);
    doc.WriteInteger("POSITION", "left", 300);
    doc.WriteInteger("BUTTON", "count", 2);
    doc.WriteString("OnClick", "BTN2", "C:\\Data\\Photos");
    doc.WriteString("Button_Name", "BTN2", "[Photos]");
    EXPECT_EQ(doc.Serialize(), testutil::Fixture("example.ini"));
}

TEST(IniDocument, EditsKeepLineEndsCommentsBomAndPlaces) {
    const std::string before = testutil::Fixture("handmade.ini");
    auto doc = IniDocument::Parse(before);
    // An untouched document serializes to exactly the bytes it was parsed from.
    EXPECT_EQ(doc.Serialize(), before);  // nothing changed: the same bytes
    EXPECT_EQ(doc.ReadInteger("BUTTON", "count"), 3);
    EXPECT_EQ(doc.ReadString("OnClick", "BTN1"), "/opt/app one/run");
    EXPECT_EQ(doc.ReadString("Button_Name", "BTN2"), "x");

    // Changes an existing value, adds keys to existing sections and writes POSITION. The result is
    // compared whole against a fixture.
    doc.WriteInteger("BUTTON", "count", 4);
    doc.WriteString("OnClick", "BTN3", "/new");
    doc.WriteString("Button_Name", "BTN3", "new");
    doc.WriteInteger("POSITION", "top", 5);
    EXPECT_EQ(doc.Serialize(), testutil::Fixture("handmade-after.ini"));
}

TEST(IniDocument, NewKeysFollowTheLastNonBlankLineOfTheirSection) {
    auto doc = IniDocument::Parse("[A]\nk1=1\n; note\n\n\n[B]\nx=1");
    doc.WriteString("A", "k2", "2");
    doc.WriteString("B", "y", "2");
    // k2 goes after the comment but before the two blank lines, so the gap before [B] stays. The
    // unterminated x=1 gets a line end before y=2 is appended.
    EXPECT_EQ(doc.Serialize(), "[A]\nk1=1\n; note\nk2=2\n\n\n[B]\nx=1\ny=2\n");
}

TEST(IniDocument, ValuesReadBackExactly) {
    // Values that reading would otherwise trim, unquote or take for syntax. Whatever form
    // WriteString gives them must parse back to the same text.
    const char* values[] = {" lead", "trail ", "\"quoted\"", "'single'",  "\"",     "'", "a\"b",
                            "\t",    "x = y",  "[section]",  "; comment", "表.txt", ""};
    for (const char* v : values) {
        IniDocument doc;
        doc.WriteString("OnClick", "BTN1", v);
        auto back = IniDocument::Parse(doc.Serialize());
        EXPECT_EQ(back.ReadString("OnClick", "BTN1"), v) << '"' << v << '"';
    }
}

TEST(IniDocument, UnstorableTextsAreRefusedAndChangeNothing) {
    struct Case {
        std::string section, key, value;
    };
    // Refused: line feed, carriage return, NUL, a 2048-byte value (one past the 2047 limit), ']'
    // in a section, '=' in a key, and an empty key or section.
    const Case cases[] = {
        {"OnClick", "BTN1", "/tmp/new\nline"},
        {"OnClick", "BTN1", "/tmp/cr\rhere"},
        {"OnClick", "BTN1", std::string("/tmp/nul\0x", 10)},
        {"OnClick", "BTN1", std::string(2048, 'a')},
        {"On]Click", "BTN1", "v"},
        {"OnClick", "BT=N1", "v"},
        {"OnClick", "", "v"},
        {"", "BTN1", "v"},
    };
    for (const Case& c : cases) {
        auto doc = IniDocument::Parse("[OnClick]\nBTN1=old\n");
        // Each refusal must throw UnstorableValue and leave both the bytes and the Modified flag
        // untouched.
        EXPECT_THROW(doc.WriteString(c.section, c.key, c.value), settings::UnstorableValue);
        EXPECT_EQ(doc.Serialize(), "[OnClick]\nBTN1=old\n");
        EXPECT_FALSE(doc.Modified());
    }
}

TEST(IniDocument, HostileInputsParseAndRoundTrip) {
    std::string binary;
    // 7919 is odd and so coprime with 256, so every run of 256 consecutive i yields each byte
    // value exactly once.
    for (int i = 0; i < 70000; ++i)
        binary.push_back(static_cast<char>((i * 7919) % 256));
    std::string manySections;
    for (int i = 0; i < 100000; ++i)
        manySections += "[s" + std::to_string(i) + "]\nk=v\n";
    // Binary data, 1 MiB with no line end, an unclosed 1 MiB section header, 100000 sections,
    // embedded NULs and stray carriage returns. Each must round-trip unchanged and then accept a
    // write.
    const std::string inputs[] = {
        binary,       std::string(1 << 20, 'x'),         "[" + std::string(1 << 20, 'y'),
        manySections, std::string("[a]\0b=c\n\0\0", 11), "\r\r\n\n\r",
    };
    for (const std::string& in : inputs) {
        auto doc = IniDocument::Parse(in);
        EXPECT_EQ(doc.Serialize(), in);
        doc.WriteString("OnClick", "BTN1", "v");
        EXPECT_EQ(IniDocument::Parse(doc.Serialize()).ReadString("OnClick", "BTN1"), "v");
    }
    auto many = IniDocument::Parse(manySections);
    // The key in the last of the 100000 sections is still found.
    EXPECT_EQ(many.ReadString("s99999", "k"), "v");
}

// Keys that collide in the standard library's string hash parse and read back like any others
// (how fast is the settings benchmark's business).
TEST(IniDocument, CollidingKeysAreFoundLikeAnyOthers) {
    // 16384 keys that share one std::hash value. The ASSERT checks each collision before the text
    // is built.
    const std::vector<std::string> keys = testutil::CollidingKeys(1 << 14);
    const std::size_t hash = std::hash<std::string>{}(keys.front());
    std::string text = "[S]\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(std::hash<std::string>{}(keys[i]), hash);
        text += keys[i] + "=" + std::to_string(i) + "\n";
    }
    const IniDocument doc = IniDocument::Parse(text);
    // Reading every 97th key, about 169 lookups, samples the whole range while keeping the test
    // short.
    for (std::size_t i = 0; i < keys.size(); i += 97)
        EXPECT_EQ(doc.ReadString("S", keys[i]), std::to_string(i));
    // Serialization must still give back the exact input text.
    EXPECT_EQ(doc.Serialize(), text);
}

}  // namespace
