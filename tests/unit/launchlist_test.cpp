// The launch entry list: naming, append, remove and load, against real files.
#include "settings/launchlist.h"

#include "settings/errors.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <utility>

using settings::EntryName;
using settings::LaunchList;
using settings::SettingsStore;

namespace {

// EntryName gives a file its last path component unchanged and a folder its last component in
// brackets. When the last component is empty, as for "/" or a path ending in '/', the whole path
// goes in the brackets. An empty path gives "" as a file and "[]" as a folder.
TEST(EntryName, Table) {
    struct Case {
        const char* path;
        bool isFile;
        const char* name;
    };
    const Case cases[] = {
        {"/home/me/Tools/edit.sh", true, "edit.sh"},
        {"/home/me/Photos", false, "[Photos]"},
        {"/", false, "[/]"},
        {"/home/me/Photos/", false, "[/home/me/Photos/]"},
        {"report.txt", true, "report.txt"},
        {"/data/a\\b:c.txt", true, "a\\b:c.txt"},  // '\' and ':' are ordinary characters here
        {"/home/me/ソフト/表.txt", true, "表.txt"},
        {"/home/me/デスクトップ", false, "[デスクトップ]"},
        {"", true, ""},
        {"", false, "[]"},
    };
    // The path is streamed into each failure so a failing row can be told apart from the others.
    for (const Case& c : cases)
        EXPECT_EQ(EntryName(c.path, c.isFile), c.name) << c.path;
}

// Each test gets a fresh temporary folder and a store aimed at a settings file inside it, so no
// test sees another's file.
class LaunchListTest : public ::testing::Test {
  protected:
    void SetUp() override { store_ = std::make_unique<SettingsStore>(dir_.File("Hopscoot.ini")); }
    // Reads the raw bytes back, so assertions pin the exact serialized text, including section and
    // key order.
    std::string File() const { return testutil::ReadFile(store_->Path()); }
    // Writes straight to the file, bypassing the store, so tests can start from any content,
    // malformed counts included.
    void Seed(const std::string& bytes) { testutil::WriteFile(store_->Path(), bytes); }

    testutil::TempDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

// Three entries kept in parallel: count under [BUTTON], targets under [OnClick] and names under
// [Button_Name], all keyed BTN1..BTN3. Several tests expect these bytes back unchanged when an
// operation must do nothing.
const char kThree[] =
    "[BUTTON]\ncount=3\n"
    "[OnClick]\nBTN1=/a/one\nBTN2=/a/two\nBTN3=/a/three\n"
    "[Button_Name]\nBTN1=one\nBTN2=two\nBTN3=three\n";

// A position is saved before each append, so the file holds both kinds of data. The result is
// compared whole against the first-run fixture.
TEST_F(LaunchListTest, FirstRunGivesTheExpectedFile) {
    LaunchList list(*store_);
    settings::PositionSave(*store_, 120, 300);
    auto first = list.Append("/home/me/Tools/edit.sh", true);
    settings::PositionSave(*store_, 120, 300);
    auto second = list.Append("/home/me/Photos", false);
    // Numbers follow the stored count: the first append sees count 0 and takes 1, the second takes
    // 2.
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.name, "edit.sh");
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.name, "[Photos]");
    EXPECT_EQ(File(), testutil::Fixture("first-run.ini"));
}

TEST_F(LaunchListTest, AppendToEmpty) {
    // Appending to a file that does not exist writes all three sections, with the name produced by
    // EntryName.
    LaunchList(*store_).Append("/x/y.txt", true);
    EXPECT_EQ(File(), "[BUTTON]\ncount=1\n[OnClick]\nBTN1=/x/y.txt\n[Button_Name]\nBTN1=y.txt\n");
}

// A count of -5 is taken as 0, so the new entry is BTN1 and count becomes 1 rather than -4.
TEST_F(LaunchListTest, AppendTreatsANegativeCountAsEmpty) {
    Seed("[BUTTON]\ncount=-5\n");
    auto added = LaunchList(*store_).Append("/x/y.txt", true);
    EXPECT_EQ(added.number, 1);
    EXPECT_EQ(LaunchList(*store_).Load(1000).count, 1);
}

// Removing k shifts every later target and name down one key and blanks the old last key, leaving
// "BTNn=" in place. A k outside 1..count leaves the bytes untouched. In the last row, count 4 with
// only BTN1 and BTN2: removing 1 moves /b to BTN1, blanks BTN2, drops count to 3, and creates
// [Button_Name] with empty BTN1 and BTN2.
TEST_F(LaunchListTest, RemoveCases) {
    struct Case {
        const char* name;
        const char* before;
        int k;
        const char* after;
    };
    const Case cases[] = {
        {"second of three", kThree, 2,
         "[BUTTON]\ncount=2\n"
         "[OnClick]\nBTN1=/a/one\nBTN2=/a/three\nBTN3=\n"
         "[Button_Name]\nBTN1=one\nBTN2=three\nBTN3=\n"},
        {"last of three", kThree, 3,
         "[BUTTON]\ncount=2\n"
         "[OnClick]\nBTN1=/a/one\nBTN2=/a/two\nBTN3=\n"
         "[Button_Name]\nBTN1=one\nBTN2=two\nBTN3=\n"},
        {"only one", "[BUTTON]\ncount=1\n[OnClick]\nBTN1=/a\n[Button_Name]\nBTN1=[a]\n", 1,
         "[BUTTON]\ncount=0\n[OnClick]\nBTN1=\n[Button_Name]\nBTN1=\n"},
        {"beyond the count changes nothing", kThree, 4, kThree},
        {"zero changes nothing", kThree, 0, kThree},
        {"count larger than the keys", "[BUTTON]\ncount=4\n[OnClick]\nBTN1=/a\nBTN2=/b\n", 1,
         "[BUTTON]\ncount=3\n[OnClick]\nBTN1=/b\nBTN2=\n[Button_Name]\nBTN1=\nBTN2=\n"},
    };
    for (const Case& c : cases) {
        // Seed overwrites the whole file, so each row starts from its own bytes despite the shared
        // store.
        Seed(c.before);
        LaunchList(*store_).Remove(c.k);
        EXPECT_EQ(File(), c.after) << c.name;
    }
}

// Only the keys present are shifted: /b moves to BTN1 and BTN2 is blanked. The count drops by one,
// from 2147483647 to 2147483646, with no overflow.
TEST_F(LaunchListTest, RemoveWithAnAbsurdCountStopsAtTheKeysPresent) {
    Seed(
        "[BUTTON]\ncount=2147483647\n[OnClick]\nBTN1=/a\nBTN2=/b\n[Button_Name]\nBTN1=a\nBTN2=b\n");
    LaunchList(*store_).Remove(1);  // would run for hours if it walked up to the count
    EXPECT_EQ(File(),
              "[BUTTON]\ncount=2147483646\n[OnClick]\nBTN1=/b\nBTN2=\n[Button_Name]\nBTN1=b\n"
              "BTN2=\n");
}

// Files whose count, or gaps, are far beyond what they hold: a removal costs what the file holds.
TEST_F(LaunchListTest, RemoveCostsWhatTheFileHoldsNotWhatTheCountSays) {
    // The 200000 blank lines after BTN5000 must come through the rewrite unchanged, as the
    // expected text shows.
    const std::string blankTail(200000, '\n');
    // BTN1..BTN10 exist, then the keys jump to BTN5000 with count 5000, and only BTN5000 has a
    // name.
    std::string gapped = "[BUTTON]\ncount=5000\n[OnClick]\n";
    for (int n = 1; n <= 10; ++n)
        gapped += "BTN" + std::to_string(n) + "=/t" + std::to_string(n) + "\n";
    gapped += "BTN5000=/last\n" + blankTail + "[Button_Name]\nBTN5000=last\n";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"count 2000000, keys 1 and 2000000",
         "[BUTTON]\ncount=2000000\n[OnClick]\nBTN1=/a\nBTN2000000=/z\n",
         "[BUTTON]\ncount=1999999\n[OnClick]\nBTN1=\nBTN2000000=\nBTN1999999=/z\n"
         "[Button_Name]\nBTN1=\nBTN1999999=\nBTN2000000=\n"},
        {"the highest count there is",
         "[BUTTON]\ncount=2147483647\n[OnClick]\nBTN1=/a\nBTN2147483647=/z\n",
         "[BUTTON]\ncount=2147483646\n[OnClick]\nBTN1=\nBTN2147483647=\nBTN2147483646=/z\n"
         "[Button_Name]\nBTN1=\nBTN2147483646=\nBTN2147483647=\n"},
        {"a gap before a long blank tail", gapped,
         [&] {
             // Expected: BTN1..BTN9 take their successors' targets, and BTN10 is blanked because
             // BTN11 is missing. BTN5000 is blanked in place, and BTN4999=/last is added after it,
             // before the blank tail. Keys that did not exist are appended rather than inserted.
             std::string after = "[BUTTON]\ncount=4999\n[OnClick]\n";
             for (int n = 1; n <= 9; ++n)
                 after += "BTN" + std::to_string(n) + "=/t" + std::to_string(n + 1) + "\n";
             after += "BTN10=\nBTN5000=\nBTN4999=/last\n" + blankTail + "[Button_Name]\nBTN5000=\n";
             for (int n = 1; n <= 10; ++n)  // new empty names below the names that exist
                 after += "BTN" + std::to_string(n) + "=\n";
             after += "BTN4999=last\n";
             return after;
         }()},
    };
    for (const Case& c : cases) {
        Seed(c.before);
        LaunchList(*store_).Remove(1);
        // Removing 1 with count 2000000 blanks BTN1, since BTN2 is missing, and moves /z from
        // BTN2000000 down to BTN1999999.
        const std::string after = File();
        // Compared as a whole: a diff of 200 000 blank lines would take the test runner ages.
        EXPECT_TRUE(after == c.after) << c.name << ":\n" << after.substr(0, 400);
    }
}

// MoveIf takes the entry at from to position to and shifts the entries in between one step toward
// from. For example, moving 1 to 4 over /1../4 gives /2,/3,/4,/1.
TEST_F(LaunchListTest, MoveCases) {
    const char* four =
        "[BUTTON]\ncount=4\n"
        "[OnClick]\nBTN1=/1\nBTN2=/2\nBTN3=/3\nBTN4=/4\n"
        "[Button_Name]\nBTN1=one\nBTN2=two\nBTN3=three\nBTN4=four\n";
    struct Case {
        const char* name;
        int from, to;
        const char* targets;  // OnClick values 1..4 after the move
        const char* names;
    };
    const Case cases[] = {
        {"first to last", 1, 4, "BTN1=/2\nBTN2=/3\nBTN3=/4\nBTN4=/1\n",
         "BTN1=two\nBTN2=three\nBTN3=four\nBTN4=one\n"},
        {"last to first", 4, 1, "BTN1=/4\nBTN2=/1\nBTN3=/2\nBTN4=/3\n",
         "BTN1=four\nBTN2=one\nBTN3=two\nBTN4=three\n"},
        {"right neighbour", 2, 3, "BTN1=/1\nBTN2=/3\nBTN3=/2\nBTN4=/4\n",
         "BTN1=one\nBTN2=three\nBTN3=two\nBTN4=four\n"},
        {"left neighbour", 3, 2, "BTN1=/1\nBTN2=/3\nBTN3=/2\nBTN4=/4\n",
         "BTN1=one\nBTN2=three\nBTN3=two\nBTN4=four\n"},
    };
    for (const Case& c : cases) {
        Seed(four);
        // The name comes from Load and the target "/n" matches BTNn, so the shown entry agrees
        // with what is stored at from.
        EXPECT_TRUE(LaunchList(*store_).MoveIf(
            c.from, c.to, "/" + std::to_string(c.from),
            LaunchList(*store_).Load(4).entries[static_cast<std::size_t>(c.from - 1)].name))
            << c.name;
        EXPECT_EQ(File(), std::string("[BUTTON]\ncount=4\n[OnClick]\n") + c.targets +
                              "[Button_Name]\n" + c.names)
            << c.name;
    }
    // Each pair is either equal or has a position outside 1..4. For each, MoveIf returns false and
    // the file keeps all its bytes.
    for (auto [from, to] : {std::pair{2, 2}, {0, 1}, {1, 5}, {5, 1}, {-1, 2}}) {
        Seed(four);
        EXPECT_FALSE(LaunchList(*store_).MoveIf(from, to, "/" + std::to_string(from), "x"));
        EXPECT_EQ(File(), four) << from << " to " << to;
    }
}

// Only two keys exist: /a lands at BTN2000000, /z shifts to BTN1999999, and BTN1 is blanked. The
// empty name matches because BTN1 has no stored name.
TEST_F(LaunchListTest, MoveOverASparseRangeWritesOnlyWhatExists) {
    Seed("[BUTTON]\ncount=2000000\n[OnClick]\nBTN1=/a\nBTN2000000=/z\n");
    ASSERT_TRUE(LaunchList(*store_).MoveIf(1, 2000000, "/a", ""));
    EXPECT_EQ(File(),
              "[BUTTON]\ncount=2000000\n[OnClick]\nBTN1=\nBTN2000000=/a\nBTN1999999=/z\n"
              "[Button_Name]\nBTN1=\nBTN1999999=\nBTN2000000=\n");
}

// A menu built before another copy changed the file names entries that moved: nothing happens.
TEST_F(LaunchListTest, RemoveIfAndMoveIfActOnlyOnTheEntryTheyWereShown) {
    Seed(kThree);
    LaunchList list(*store_);
    EXPECT_TRUE(list.RemoveIf(1, "/a/one", "one"));  // the other copy deletes "one"
    const std::string afterOther = File();
    // After the other removal, position 2 holds /a/three. A request naming /a/two there is
    // refused, and so is a move.
    EXPECT_FALSE(list.RemoveIf(2, "/a/two", "two"));  // a stale menu's second item
    EXPECT_FALSE(list.MoveIf(2, 1, "/a/two", "two"));
    EXPECT_EQ(File(), afterOther);
    EXPECT_TRUE(list.RemoveIf(1, "/a/two", "two"));  // chosen again from the current list
    EXPECT_EQ(list.Load(10).entries.front().name, "three");
}

// Load keeps the stored count as is, but lists at most the given limit of entries, each with its
// key, target and name.
TEST_F(LaunchListTest, LoadListsUpToTheLimit) {
    Seed(kThree);
    auto all = LaunchList(*store_).Load(1000);
    ASSERT_EQ(all.entries.size(), 3u);
    EXPECT_EQ(all.entries[2].key, "BTN3");
    EXPECT_EQ(all.entries[2].target, "/a/three");
    EXPECT_EQ(all.entries[2].name, "three");
    auto two = LaunchList(*store_).Load(2);
    EXPECT_EQ(two.count, 3);
    EXPECT_EQ(two.entries.size(), 2u);

    // No keys exist, yet 1000 entries are listed, capped by the limit. A negative count lists
    // none.
    Seed("[BUTTON]\ncount=2147483647\n");
    EXPECT_EQ(LaunchList(*store_).Load(1000).entries.size(), 1000u);
    Seed("[BUTTON]\ncount=-3\n");
    EXPECT_TRUE(LaunchList(*store_).Load(1000).entries.empty());
}

// Each call reads the current file, so an edit made between calls is seen. The lowercase "btn2"
// still answers "BTN2". A missing key gives "".
TEST_F(LaunchListTest, TargetOfFollowsHandEdits) {
    Seed(kThree);
    LaunchList list(*store_);
    EXPECT_EQ(list.TargetOf("BTN2"), "/a/two");
    Seed("[OnClick]\nbtn2=/edited\n");
    EXPECT_EQ(list.TargetOf("BTN2"), "/edited");
    EXPECT_EQ(list.TargetOf("BTN9"), "");
}

// Written as is, the newline in this target would add lines of its own to the file. Append throws
// WriteError naming the path, and the file keeps kThree's bytes.
TEST_F(LaunchListTest, AnUnstorablePathIsRefusedAndWritesNothing) {
    Seed(kThree);
    LaunchList list(*store_);
    try {
        list.Append("/tmp/evil\n[BUTTON]\ncount=999", true);
        FAIL() << "no error";
    } catch (const settings::WriteError& e) {
        EXPECT_EQ(std::string(e.what()), store_->Path() + " に書き込めません");
    }
    EXPECT_EQ(File(), kThree);
}

}  // namespace
