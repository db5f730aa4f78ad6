// The settings file on disk: creation and its errors, refused writes, what a replacement keeps.
#include "settings/settingsstore.h"

#include "settings/errors.h"
#include "settings/launchlist.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

using settings::SettingsStore;
namespace fs = std::filesystem;

namespace {

// The executable's folder comes from /proc/self/exe. Cutting after the last '/' keeps the slash,
// so the file name appends directly.
TEST(SettingsPath, PortableIsBesideTheExecutable) {
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string folder = exe.substr(0, exe.rfind('/') + 1);
    EXPECT_EQ(settings::PortableSettingsPath(), folder + "Hopscoot.ini");
#ifndef HOPSCOOT_SETTINGS_IN_CONFIG
    EXPECT_EQ(settings::SettingsPath(), folder + "Hopscoot.ini");
#endif
}

// XDG_CONFIG_HOME is used only when it is absolute. When it is unset or relative, the path falls
// back to HOME/.config. HOME and XDG_CONFIG_HOME are process-wide, so both are saved here and
// restored at the end.
TEST(SettingsPath, PackagedIsInTheUsersConfigurationFolder) {
    testutil::TempDir dir;
    const std::string savedConfig =
        std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Row {
        const char* config;  // nullptr: unset
        std::string expected;
    } rows[] = {
        {"/CONFIG", dir.File("cfg/hopscoot/Hopscoot.ini")},
        {nullptr, dir.File("home/.config/hopscoot/Hopscoot.ini")},
        {"relative/config", dir.File("home/.config/hopscoot/Hopscoot.ini")},
    };
    ::setenv("HOME", dir.File("home").c_str(), 1);
    for (const Row& r : rows) {
        if (!r.config) {
            ::unsetenv("XDG_CONFIG_HOME");
        } else if (std::string(r.config) == "/CONFIG") {
            ::setenv("XDG_CONFIG_HOME", dir.File("cfg").c_str(), 1);
        } else {
            ::setenv("XDG_CONFIG_HOME", r.config, 1);
        }
        // After the call the folder exists, which the stat below checks along with its mode.
        EXPECT_EQ(settings::UserSettingsPath(), r.expected) << (r.config ? r.config : "unset");
        const std::string folder = r.expected.substr(0, r.expected.rfind('/'));
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);  // made private
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    // An empty saved value is treated as unset, so a variable that was set to "" ends up unset.
    if (savedConfig.empty()) {
        ::unsetenv("XDG_CONFIG_HOME");
    } else {
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    }
}

// EnsureExists makes a zero-byte file when none exists and leaves an existing file's contents
// alone.
TEST(EnsureExists, CreatesAnEmptyFileAndKeepsAnExistingOne) {
    testutil::TempDir dir;
    SettingsStore store(dir.File("Hopscoot.ini"));
    store.EnsureExists();
    EXPECT_TRUE(fs::is_regular_file(store.Path()));
    EXPECT_EQ(fs::file_size(store.Path()), 0u);
    testutil::WriteFile(store.Path(), "[BUTTON]\ncount=1\n");
    store.EnsureExists();
    EXPECT_EQ(testutil::ReadFile(store.Path()), "[BUTTON]\ncount=1\n");
}

// What the user reads for each reason the empty file cannot be made.
std::string CreationFailure(const std::function<void(const testutil::TempDir&)>& arrange,
                            const std::string& name, bool asNobody = false, int fileLimit = 0) {
    // Runs in a child process so that dropping root or lowering the descriptor limit does not
    // touch the test runner. The child's exit code says which message it got.
    testutil::TempDir dir;
    arrange(dir);
    std::string path = dir.File(name);
    std::string out = dir.File("message");
    int code = testutil::RunInChild([&] {
        // Exit 3 marks a child that could not drop root, kept apart from every message code.
        if (asNobody && !testutil::DropRoot()) return 3;
        if (fileLimit) {
            // Soft and hard limits are both set. With 3, the standard descriptors 0..2 use up the
            // allowance, so opening the file fails with EMFILE.
            rlimit lim{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &lim);
        }
        try {
            SettingsStore(path).EnsureExists();
        } catch (const settings::CreateError& e) {
            std::string text = e.what();
            // The message goes back through a pipe-free channel: the exit code indexes it.
            if (text == "ファイルが見つかりません") return 12;
            if (text == "不正なファイル名です") return 13;
            if (text == "オープンしたファイルが多すぎます") return 14;
            if (text == "ファイルへのアクセスが拒否されました") return 15;
            // 20 is any CreateError text not listed above.
            return 20;
        }
        return 0;
    });
    // Turns the child's exit code back into the message. 0 means the file was made, and any other
    // code is reported as "exit n".
    switch (code) {
        case 12:
            return "ファイルが見つかりません";
        case 13:
            return "不正なファイル名です";
        case 14:
            return "オープンしたファイルが多すぎます";
        case 15:
            return "ファイルへのアクセスが拒否されました";
        case 0:
            return "created";
        default:
            return "exit " + std::to_string(code);
    }
}

TEST(EnsureExists, EachCauseGivesItsText) {
    auto nothing = [](const testutil::TempDir&) {};
    EXPECT_EQ(CreationFailure(nothing, "Hopscoot.ini"), "created");
    // A missing parent folder yields ENOENT's text from the table below. A dangling link, tested
    // next, gets a text that the table does not produce.
    EXPECT_EQ(CreationFailure(nothing, "missing/Hopscoot.ini"), "不正なファイル名です");
    EXPECT_EQ(CreationFailure(
                  [](const testutil::TempDir& d) {
                      fs::create_symlink(d.File("gone/elsewhere.ini"), d.File("Hopscoot.ini"));
                  },
                  "Hopscoot.ini"),
              "ファイルが見つかりません");
    EXPECT_EQ(CreationFailure(
                  [](const testutil::TempDir& d) { fs::create_directory(d.File("Hopscoot.ini")); },
                  "Hopscoot.ini"),
              "ファイルへのアクセスが拒否されました");
    // The folder is made 0555 and the child drops root, since root writes despite mode bits.
    EXPECT_EQ(CreationFailure(
                  [](const testutil::TempDir& d) { fs::permissions(d.path(), fs::perms(0555)); },
                  "Hopscoot.ini", /*asNobody=*/true),
              "ファイルへのアクセスが拒否されました");
#ifndef __SANITIZE_ADDRESS__  // the sanitizer runtime itself needs free descriptors
    EXPECT_EQ(CreationFailure(nothing, "Hopscoot.ini", false, /*fileLimit=*/3),
              "オープンしたファイルが多すぎます");
#endif
}

// ENOENT and ENAMETOOLONG map to 3, EMFILE and ENFILE to 4, and EACCES and EROFS to 5. Any other
// errno keeps its own number as the code and shows it in the text, so ENOSPC gives "(28)".
TEST(EnsureExists, ErrnoMapsToTheClassicCodes) {
    struct Case {
        int err, code;
        const char* text;
    };
    const Case cases[] = {
        {ENOENT, 3, "不正なファイル名です"},
        {ENAMETOOLONG, 3, "不正なファイル名です"},
        {EMFILE, 4, "オープンしたファイルが多すぎます"},
        {ENFILE, 4, "オープンしたファイルが多すぎます"},
        {EACCES, 5, "ファイルへのアクセスが拒否されました"},
        {EROFS, 5, "ファイルへのアクセスが拒否されました"},
        {EIO, EIO, "I/O エラー (5)"},
        {ENOSPC, ENOSPC, "I/O エラー (28)"},
    };
    for (const Case& c : cases) {
        auto e = settings::CreateError::FromErrno(c.err);
        EXPECT_EQ(e.code(), c.code) << c.err;
        EXPECT_STREQ(e.what(), c.text) << c.err;
    }
}

const char kTwo[] =
    "[BUTTON]\ncount=2\n[OnClick]\nBTN1=/a\nBTN2=/b\n[Button_Name]\nBTN1=a\nBTN2=b\n";

// Runs an append in a child that cannot write, and reports the error text it got.
std::string RefusedAppend(const testutil::TempDir& dir,
                          const std::function<bool()>& restrictChild) {
    std::string path = dir.File("Hopscoot.ini");
    // Exit 10 means WriteError with exactly the path and suffix, 11 means another WriteError text,
    // 3 means the restriction failed, and 0 means the append succeeded.
    int code = testutil::RunInChild([&] {
        if (!restrictChild()) return 3;
        SettingsStore store(path);
        try {
            settings::LaunchList(store).Append("/c", true);
        } catch (const settings::WriteError& e) {
            return std::string(e.what()) == path + " に書き込めません" ? 10 : 11;
        }
        return 0;
    });
    return code == 10 ? "refused" : "exit " + std::to_string(code);
}

// Three refused writes: a read-only folder, a read-only file, and a 16-byte file-size limit
// standing in for a full disk. In each case the file must keep kTwo and nothing else may be left
// in the folder.
TEST(Update, ARefusedWriteRaisesTheWriteErrorAndKeepsTheFile) {
    struct Case {
        const char* name;
        mode_t folderMode, fileMode;
        bool limitFileSize;
    };
    const Case cases[] = {
        {"read-only folder", 0555, 0666, false},
        {"read-only file", 0777, 0444, false},
        {"disk full", 0777, 0666, true},
    };
    for (const Case& c : cases) {
        testutil::TempDir dir;
        std::string path = dir.File("Hopscoot.ini");
        testutil::WriteFile(path, kTwo);
        fs::permissions(path, fs::perms(c.fileMode));
        fs::permissions(dir.path(), fs::perms(c.folderMode));
        std::string result = RefusedAppend(dir, [&] {
            if (c.limitFileSize) {
                // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing
                // the child.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit lim{16, 16};  // any file write past 16 bytes fails as on a full disk
                return ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
            }
            // The permission cases need a non-root child, because root ignores mode bits.
            return testutil::DropRoot();
        });
        EXPECT_EQ(result, "refused") << c.name;
        // Restores write access so the temporary folder can be cleaned up.
        fs::permissions(dir.path(), fs::perms(0777));
        EXPECT_EQ(testutil::ReadFile(path), kTwo) << c.name;
        int leftovers = 0;
        for (auto& e : fs::directory_iterator(dir.path()))
            leftovers += e.path() != path;
        EXPECT_EQ(leftovers, 0) << c.name;
    }
}

// The update writes through the link to real.ini and keeps the link a link and the target's 0640
// mode. A leftover temporary named after the real file is removed.
TEST(Update, KeepsPermissionBitsLinksAndSweepsStaleTemporaries) {
    testutil::TempDir dir;
    std::string real = dir.File("real.ini");
    std::string link = dir.File("Hopscoot.ini");
    testutil::WriteFile(real, kTwo);
    fs::permissions(real, fs::perms(0640));
    fs::create_symlink(real, link);
    testutil::WriteFile(dir.File(".real.ini.tmp-abcdef"), "left by a killed writer");

    SettingsStore store(link);
    settings::PositionSave(store, 7, 8);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    // PositionSave(store, 7, 8) stores left as 8, so its second number is the left edge.
    EXPECT_EQ(store.Read().ReadInteger("POSITION", "left"), 8);
    EXPECT_FALSE(fs::exists(dir.File(".real.ini.tmp-abcdef")));
}

// Saving an identical position a second time must leave both the inode and the modification time
// as they were.
TEST(Update, AnUnchangedDocumentIsNotRewritten) {
    testutil::TempDir dir;
    SettingsStore store(dir.File("Hopscoot.ini"));
    settings::PositionSave(store, 1, 2);
    auto before = fs::last_write_time(store.Path());
    struct stat st1 {};
    ::stat(store.Path().c_str(), &st1);
    settings::PositionSave(store, 1, 2);
    struct stat st2 {};
    ::stat(store.Path().c_str(), &st2);
    EXPECT_EQ(st1.st_ino, st2.st_ino);  // a rewrite would have renamed a new inode in
    EXPECT_EQ(before, fs::last_write_time(store.Path()));
}

// A missing file reads as count 0, and a folder in the file's place reads as an empty string.
TEST(Read, AMissingOrUnreadableFileReadsAsDefaults) {
    testutil::TempDir dir;
    EXPECT_EQ(SettingsStore(dir.File("none.ini")).Read().ReadInteger("BUTTON", "count"), 0);
    fs::create_directory(dir.File("Hopscoot.ini"));
    EXPECT_EQ(SettingsStore(dir.File("Hopscoot.ini")).Read().ReadString("POSITION", "top"), "");
}

// A FIFO where the settings file belongs is never opened for reading in a way that blocks: reads
// see defaults, writes are refused, and creating the file reports it.
TEST(SettingsStore, AFifoInPlaceOfTheFileNeverBlocks) {
    // A FIFO sits at the path: reading gives an empty document, a save throws WriteError, and
    // EnsureExists throws CreateError with code 5.
    testutil::TempDir dir;
    const std::string path = dir.File("Hopscoot.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    SettingsStore store(path);
    EXPECT_EQ(store.Read().Serialize(), "");
    EXPECT_THROW(settings::PositionSave(store, 1, 2), settings::WriteError);
    try {
        store.EnsureExists();
        FAIL() << "no error";
    } catch (const settings::CreateError& e) {
        EXPECT_EQ(e.code(), 5);
    }
}

}  // namespace
