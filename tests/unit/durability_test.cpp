// Crash safety and concurrency of the settings file, with real processes and real kills.
#include "settings/launchlist.h"
#include "settings/settingsstore.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <random>
#include <set>

using settings::LaunchList;
using settings::SettingsStore;

namespace {

// Appends, removes and moves forever; stands in for a user clicking and dragging while the
// machine dies.
[[noreturn]] void Churn(const std::string& path, unsigned seed) {
    SettingsStore store(path);
    LaunchList list(store);
    std::mt19937 rng(seed);
    for (unsigned i = 0;; ++i) {
        // Every pass reloads the list from the file, so each pick indexes into what is actually
        // stored at that moment.
        const auto loaded = list.Load(1 << 20);
        const int count = loaded.count;
        const auto pick = [&] {
            // Gives a 1-based index from 1 to count. It is only called when count is at least 12,
            // so the modulo never divides by zero.
            return static_cast<int>(rng() % static_cast<unsigned>(count)) + 1;
        };
        const unsigned what = rng() % 6;
        // An append comes from three of the six values (0–2), a removal from two (3–4) and a move
        // from one (5). Below 12 entries the churn only appends, so the list first grows to 12.
        if (count < 12 || what < 3) {
            list.Append("/t/e" + std::to_string(seed) + "-" + std::to_string(i), true);
        } else if (what < 5) {
            list.Remove(pick());
        } else {
            const int from = pick();
            // The entries are 0-based while list positions are 1-based, hence from - 1. MoveIf
            // gets the target and name that were seen at load.
            const auto& e = loaded.entries[static_cast<std::size_t>(from - 1)];
            list.MoveIf(from, pick(), e.target, e.name);
        }
    }
}

// A complete state: every counted entry fully written, nothing half-shifted above the count.
::testing::AssertionResult IsCompleteState(const std::string& path) {
    // Reads the raw document and checks every entry's target against the prefix Churn writes. It
    // also checks that each name equals EntryName of its target, so a half-written pair fails.
    auto doc = SettingsStore(path).Read();
    auto loaded = settings::LoadEntries(doc, 1 << 20);
    if (loaded.count < 0) return ::testing::AssertionFailure() << "negative count";
    for (const auto& e : loaded.entries) {
        if (e.target.rfind("/t/e", 0) != 0 || e.name != settings::EntryName(e.target, true)) {
            return ::testing::AssertionFailure()
                   << e.key << " is '" << e.target << "'/'" << e.name << "'";
        }
    }
    // The key one past the count must be empty in both sections. A value left there means a
    // removal or move stopped partway through its shift.
    std::string above = settings::EntryKey(loaded.count + 1);
    if (!doc.ReadString("OnClick", above).empty() || !doc.ReadString("Button_Name", above).empty())
        return ::testing::AssertionFailure() << above << " holds a value above the count";
    return ::testing::AssertionSuccess();
}

TEST(Durability, KilledWritersAlwaysLeaveACompleteFile) {
    testutil::TempDir dir;
    std::string path = dir.File("Hopscoot.ini");
    // A fixed seed makes the kill delays the same on every run.
    std::mt19937 rng(20261211);
    int sawEntries = 0, most = 0;
    for (int round = 0; round < 200; ++round) {
        pid_t pid = ::fork();
        // The child never returns from Churn. The parent lets it run a random 0–4 ms, then kills
        // it.
        if (pid == 0) Churn(path, static_cast<unsigned>(round));
        ::usleep(static_cast<useconds_t>(rng() % 4000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // No round clears the file, so each child starts from whatever the last kill left behind.
        // The intermediate states are checked one after another.
        ASSERT_TRUE(IsCompleteState(path)) << "after kill " << round;
        int count = SettingsStore(path).Read().ReadInteger("BUTTON", "count");
        // The churn only removes at 12 or more, so a shorter list means a lost or emptied file.
        if (most >= 12) {
            // The floor is 11, not 12: one removal takes 12 down to 11, and the churn never
            // removes below 12.
            ASSERT_GE(count, 11) << "after kill " << round;
        }
        most = std::max(most, count);
        sawEntries += count > 0;
    }
    EXPECT_GT(sawEntries, 100);  // the kills really landed in the middle of work
}

TEST(Durability, TwoCopiesAppendingAtOnceLoseNothing) {
    testutil::TempDir dir;
    std::string path = dir.File("Hopscoot.ini");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            char byte;
            ::close(go[1]);
            // read returns 0 only at end of file, which comes once every write end is closed. Each
            // child closes its own copy, and the parent closes its copy after forking both, so
            // both children start together. A byte or an error exits with 2.
            if (::read(go[0], &byte, 1) != 0) ::_exit(2);  // wait until both are ready
            SettingsStore store(path);
            LaunchList list(store);
            for (int i = 0; i < 200; ++i)
                list.Append("/p" + std::to_string(c) + "/e" + std::to_string(i), true);
            ::_exit(0);
        }
    }
    ::close(go[0]);
    ::close(go[1]);  // both start now
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SettingsStore store(path);
    auto loaded = LaunchList(store).Load(1000);
    // 400 is 2 × 200. An append lost to the race lowers the count. A doubled or overwritten entry
    // shows up below as fewer than 400 distinct targets.
    EXPECT_EQ(loaded.count, 400);
    std::set<std::string> targets;
    for (const auto& e : loaded.entries)
        targets.insert(e.target);
    EXPECT_EQ(targets.size(), 400u);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(targets.count("/p" + std::to_string(c) + "/e" + std::to_string(i)));
}

}  // namespace
