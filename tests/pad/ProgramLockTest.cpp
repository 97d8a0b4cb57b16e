// The locks on the program folder and the pad folder, between processes: who is refused with which words, and
// how the program tells the pad folder it holds from another folder that has taken its path.
#include "OtherProgram.h"
#include "ProgramLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A root with program folders A and B, each with its pad folder "OTP".
class LockFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the Xs in place, so the array must be writable and afterwards holds the
        // folder's real name.
        char pattern[] = "/tmp/program-lock-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern));
        // The root is resolved with canonical because the expected messages are built from
        // program() strings, and one of them names the pad folder as resolved through a link.
        m_root = fs::canonical(pattern).string();
        for (const char* folder : {"/A/OTP", "/B/OTP"})
            fs::create_directories(m_root + folder);
    }
    void TearDown() override
    {
        // This runs after every test, whether or not the test still holds the locks, so no test
        // starts with this process holding one.
        ReleaseProgramLock();
        fs::remove_all(m_root);
    }
    /// A program folder, with its trailing separator.
    std::string program(const char* name) const { return m_root + "/" + name + "/"; }
    /// B's pad folder becomes a link to A's.
    void linkBToA() const
    {
        // The real folder is removed first because the link can only be made where nothing stands.
        fs::remove_all(program("B") + "OTP");
        fs::create_directory_symlink(program("A") + "OTP", program("B") + "OTP");
    }
    PadFolderState stateOf(const std::string& programFolder) const
    {
        // The reason text is dropped; only AMissingPadFolderIsLockedWhenItAppears reads it.
        std::string reason;
        return PadFolderStateNow(programFolder, reason);
    }

    std::string m_root;
};

TEST_F(LockFolders, OneProgramPerProgramFolderAndPerPadFolder)
{
    // The message starts non-empty so that the next check shows a successful lock clears it.
    std::string message = "old";
    ASSERT_EQ(ProgramLockResult::Locked, LockProgramFolder(program("A"), message));
    EXPECT_EQ("", message);
    EXPECT_EQ(PadFolderState::Held, stateOf(program("A")));
    // There are two lock files, one in the program folder and one in the pad folder, and each must
    // be readable and writable by its owner alone.
    for (const std::string& lockFile : {program("A") + "otp.lock", program("A") + "OTP/otp-pads.lock"}) {
        struct stat info {};
        ASSERT_EQ(0, ::stat(lockFile.c_str(), &info)) << lockFile;
        EXPECT_EQ(0600u, info.st_mode & 0777u) << lockFile;
    }

    const OtherProgram sameFolder(program("A"));
    EXPECT_EQ(ProgramLockResult::Busy, sameFolder.result());
    EXPECT_EQ("OTP Encryption is already running from this folder.", sameFolder.message());

    linkBToA();
    // B's own program folder is free, but its pad folder leads to the one A holds. The refusal
    // therefore names the path as given and, in brackets, the folder it resolves to.
    const OtherProgram linkedFolder(program("B"));
    EXPECT_EQ(ProgramLockResult::PadFolderBusy, linkedFolder.result());
    EXPECT_EQ("OTP Encryption is already running from another folder with the same pad folder \"" + program("B")
                  + "OTP\" (that is \"" + program("A") + "OTP\").",
              linkedFolder.message());

    // Once the locks are given back, the linked program folder runs and this one is refused on the pad folder.
    ReleaseProgramLock();
    EXPECT_EQ(PadFolderState::NotLocked, stateOf(program("A")));
    const OtherProgram linkedNow(program("B"));
    EXPECT_EQ(ProgramLockResult::Locked, linkedNow.result());
    // A's pad path is no link, so this message has no "that is" part, unlike the one for B above.
    EXPECT_EQ(ProgramLockResult::PadFolderBusy, LockProgramFolder(program("A"), message));
    EXPECT_EQ("OTP Encryption is already running from another folder with the same pad folder \"" + program("A")
                  + "OTP\".",
              message);
    // Refused, it holds the program folder's lock neither.
    const OtherProgram afterRefusal(program("A"));
    // The result is PadFolderBusy and not Busy, which shows that A's program-folder lock was not
    // left taken.
    EXPECT_EQ(ProgramLockResult::PadFolderBusy, afterRefusal.result());
}

TEST_F(LockFolders, AFailureNamesTheFolder)
{
    std::string message;
    EXPECT_EQ(ProgramLockResult::Failed, LockProgramFolder(program("missing"), message));
    // The folder is quoted without its trailing separator, and the system's error text follows the
    // colon.
    EXPECT_EQ("OTP Encryption cannot lock its folder \"" + m_root + "/missing\": No such file or directory", message);

    // A directory where the pad lock file belongs makes that lock fail after the program folder
    // itself was locked.
    fs::create_directory(program("A") + "OTP/otp-pads.lock");
    EXPECT_EQ(ProgramLockResult::Failed, LockProgramFolder(program("A"), message));
    EXPECT_TRUE(message.starts_with("OTP Encryption cannot lock its folder \"" + program("A") + "OTP\": ")) << message;
    // The program folder's lock went with the refusal.
    const OtherProgram other(program("A"));
    // The second attempt ends with the identical Failed message and not Busy, so it also got past
    // the program folder's lock.
    EXPECT_EQ(ProgramLockResult::Failed, other.result());
    EXPECT_EQ(message, other.message());
}

TEST_F(LockFolders, AMissingPadFolderIsLockedWhenItAppears)
{
    fs::remove_all(program("A") + "OTP");
    std::string message;
    ASSERT_EQ(ProgramLockResult::Locked, LockProgramFolder(program("A"), message));
    std::string reason;
    // Locking the program folder succeeds even without its pad folder, and the state then carries
    // the system's reason.
    EXPECT_EQ(PadFolderState::Missing, PadFolderStateNow(program("A"), reason));
    EXPECT_EQ("No such file or directory", reason);

    fs::create_directory(program("A") + "OTP");
    // A pad folder that appears later is not taken automatically; LockPadFolder must be called.
    EXPECT_EQ(PadFolderState::NotLocked, stateOf(program("A")));
    linkBToA();
    {
        // Another program folder on it first: this one is refused and still holds nothing.
        const OtherProgram first(program("B"));
        ASSERT_EQ(ProgramLockResult::Locked, first.result());
        EXPECT_EQ(ProgramLockResult::PadFolderBusy, LockPadFolder(program("A"), message));
        EXPECT_EQ("OTP Encryption is already running from another folder with the same pad folder \"" + program("A")
                      + "OTP\".",
                  message);
        EXPECT_EQ(PadFolderState::NotLocked, stateOf(program("A")));
    }
    // Once first is out of scope, the pad folder it held can be taken.
    ASSERT_EQ(ProgramLockResult::Locked, LockPadFolder(program("A"), message));
    EXPECT_EQ(PadFolderState::Held, stateOf(program("A")));
    const OtherProgram late(program("B"));
    EXPECT_EQ(ProgramLockResult::PadFolderBusy, late.result());
}

TEST_F(LockFolders, TheHeldFolderIsKnownByItselfNotByItsPath)
{
    const std::string pads = program("A") + "OTP";
    std::string message;
    ASSERT_EQ(ProgramLockResult::Locked, LockProgramFolder(program("A"), message));

    // Each case changes what stands at the pad path while the held folder sits at "OTP.old", and
    // names the state the lock's holder should then see.
    struct Case {
        const char* name;
        void (*change)(const std::string& pads);
        PadFolderState state;
    };
    const Case cases[] = {
        {"moved away, a new folder made",
         [](const std::string& p) {
             fs::rename(p, p + ".old");
             fs::create_directory(p);
         },
         PadFolderState::Moved},
        {"moved away, a link to another folder",
         [](const std::string& p) {
             fs::rename(p, p + ".old");
             fs::create_directory(p + ".other");
             fs::create_directory_symlink(p + ".other", p);
         },
         PadFolderState::Moved},
        {"moved away, nothing in its place",
         [](const std::string& p) { fs::rename(p, p + ".old"); }, PadFolderState::Missing},
        {"moved away, a file in its place",
         [](const std::string& p) {
             fs::rename(p, p + ".old");
             // A plain file at the path counts as Missing, the same as nothing there.
             FILE* file = std::fopen(p.c_str(), "w");
             std::fclose(file);
         },
         PadFolderState::Missing},
        {"moved away, a link to it in its place",
         [](const std::string& p) {
             fs::rename(p, p + ".old");
             fs::create_directory_symlink(p + ".old", p);
         },
         PadFolderState::Held},
    };
    for (const Case& c : cases) {
        c.change(pads);
        EXPECT_EQ(c.state, stateOf(program("A"))) << c.name;
        // These steps clear the path and the spare folder and bring the held folder back, whatever
        // the case left there. The check after them keeps each case from affecting the next.
        fs::remove_all(pads + ".other");
        fs::remove(pads);
        fs::remove_all(pads);
        fs::rename(pads + ".old", pads);
        EXPECT_EQ(PadFolderState::Held, stateOf(program("A"))) << c.name;
    }

    // Deleted: no new folder ever passes for it, though the system may give it the same number.
    fs::remove_all(pads);
    fs::create_directory(pads);
    // Unlike the renamed cases above, the held folder no longer exists anywhere, so the state is
    // Removed and not Moved.
    EXPECT_EQ(PadFolderState::Removed, stateOf(program("A")));
}

TEST_F(LockFolders, TheLockMovesToAnotherFolderOnlyWhenThatIsFree)
{
    const std::string pads = program("A") + "OTP";
    std::string message;
    ASSERT_EQ(ProgramLockResult::Locked, LockProgramFolder(program("A"), message));
    // A's held folder goes to "OTP.old" and a new one takes its path. B is then linked to the held
    // folder and C to the new one.
    fs::rename(pads, pads + ".old");
    fs::create_directory(pads);
    // B reaches the moved folder, C the new one.
    fs::remove_all(program("B") + "OTP");
    fs::create_directory_symlink(pads + ".old", program("B") + "OTP");
    fs::create_directories(program("C"));
    fs::create_directory_symlink(pads, program("C") + "OTP");

    {
        const OtherProgram onNew(program("C"));
        ASSERT_EQ(ProgramLockResult::Locked, onNew.result());
        EXPECT_EQ(ProgramLockResult::PadFolderBusy, LockPadFolder(program("A"), message));
        // The folder held before stays held.
        EXPECT_EQ(PadFolderState::Moved, stateOf(program("A")));
        EXPECT_EQ(ProgramLockResult::PadFolderBusy, OtherProgram(program("B")).result());
    }
    // With C gone, A takes the new folder and gives up the old one: B can now lock it, and C is
    // refused.
    ASSERT_EQ(ProgramLockResult::Locked, LockPadFolder(program("A"), message));
    EXPECT_EQ(PadFolderState::Held, stateOf(program("A")));
    EXPECT_EQ(ProgramLockResult::Locked, OtherProgram(program("B")).result());
    EXPECT_EQ(ProgramLockResult::PadFolderBusy, OtherProgram(program("C")).result());
}

} // namespace
