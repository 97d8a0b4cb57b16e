// The pads through the real windows when things go wrong: a failed save, a crash at any step of a save, a second
// program on the same folder or the same pads, a pad folder that another folder replaced while the program ran or
// that appeared after its start, things that are not regular files (or have other links) in the pad files' places,
// and leftovers that cannot be trusted.
#include "ErrorRecorder.h"
#include "GradientButton.h"
#include "Memo.h"
#include "MsgBoxAnswerer.h"
#include "OtherProgram.h"
#include "PadFile.h"
#include "PadMemo.h"
#include "PadText.h"
#include "ProcessRunner.h"
#include "ProgramBlock.h"
#include "ProgramFixture.h"
#include "ProgramLock.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <functional>
#include <set>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Paths of the two pad files, relative to the program folder; program.path(), readFile() and the
// PadPartPath/PadDonePath helpers all take them in this form.
constexpr const char* kSend = "OTP/sotpfile.txt";
constexpr const char* kReceive = "OTP/rotpfile.txt";

// Reads the system clipboard as a std::string, so a WindowState can compare it with plain
// equality.
std::string clipboardText()
{
    // Tests set the clipboard to "before" first, so any copy an action makes shows up as a
    // difference here.
    return QApplication::clipboard()->text().toStdString();
}

/// Everything a stopped encryption or decryption must leave as it was.
struct WindowState {
    // Nine snapshots: the pad window's live pads, the main window's pad views, both pad files on
    // disk, both message windows and the clipboard.
    std::string liveSend, liveReceive, viewSend, viewReceive, fileSend, fileReceive, memo1, memo2, clipboard;
    // Reads Form1, OTPForm2 and the fixture's files at construction, so it can only be built after
    // program.start() has created both windows.
    explicit WindowState(const ProgramFixture& program)
        : liveSend(OTPForm2->SendOTPRE1->Text())
        , liveReceive(OTPForm2->ReceiveOTPRE1->Text())
        , viewSend(Form1->DisplaySendOTPRE1->Text())
        , viewReceive(Form1->DisplayReceiveOTPRE1->Text())
        , fileSend(program.readFile(kSend))
        , fileReceive(program.readFile(kReceive))
        , memo1(Form1->Memo1->Text())
        , memo2(Form1->Memo2->Text())
        , clipboard(clipboardText())
    {
    }
    // The defaulted comparison checks all nine members in declaration order; one test uses it for
    // a whole-state check, while others compare member by member so that they can skip the memos
    // that an action may change.
    bool operator==(const WindowState&) const = default;
};

/// The rows of a test run once through encryption and once through decryption.
void encryptionAndDecryptionRows()
{
    // One bool column, so a test can share these rows by calling this from its _data slot.
    QTest::addColumn<bool>("encrypt");
    QTest::newRow("encryption") << true;
    QTest::newRow("decryption") << false;
}

/// A message in the top window; for decryption its cipher text, made on the same pad's first page, in the bottom
/// window instead.
void prepareMessage(bool encrypt)
{
    // Encryption then finds this text in the top window; for decryption it is first encrypted with
    // the send pad.
    Form1->Memo1->SetText("MEET AT NOON.");
    if (encrypt)
        return;
    // The tests give the program the same pad text as send and receive pad, so this cipher text
    // matches the receive pad's first page; the encryption spends a send page before the real
    // action starts.
    Form1->EncryptEB1->click();
    Form1->Memo1->Clear();
}

/// A disk error: the file layer's first step of the given name (on the given path, when one is given) fails.
class FailStepOnce {
public:
    // Installs a file-layer hook that throws one EInOutError at the first step whose name is
    // `step` and, if `path` is not empty, whose path is `path`; later matching steps pass because
    // `failed` is already set.
    explicit FailStepOnce(std::string step, std::string path = {})
    {
        // The hook captures `this`, so the object must outlive the hook; the tests keep it in an
        // inner block whose end runs the destructor.
        SetFileStepHook([this, step, path](const char* stepName, const std::string& stepPath) {
            if (!failed && stepName == step && (path.empty() || stepPath == path)) {
                failed = true;
                // The error carries the failing step's path, which lets a test check which file
                // failed, such as the ".part" search in the first test.
                throw EInOutError("Cannot write file \"" + stepPath + "\": Input/output error");
            }
        });
    }
    // Clears the hook, so file steps after the block run normally.
    ~FailStepOnce() { SetFileStepHook({}); }
    // Lets the test confirm that the hook matched at all, rather than the action never reaching
    // that step.
    bool failed = false;
};

/// A crash inside the file layer: thrown at the chosen step; any later step is a step a killed program never took.
struct SimulatedCrash {};

// Counts every file-layer step, throws SimulatedCrash at the chosen one and keeps counting any
// step that still runs after the throw.
class CrashAtStep {
public:
    // Steps are numbered from 1 because the counter is raised before the comparison, so
    // CrashAtStep(0) never throws and only counts.
    explicit CrashAtStep(int step)
    {
        SetFileStepHook([this, step](const char*, const std::string&) {
            // Raised before the check, so the first step is step 1.
            ++m_steps;
            // Once the crash is thrown, every further step is counted as one a killed program
            // would never have taken; the tests expect that count to stay 0.
            if (m_crashed)
                ++stepsAfterCrash;
            else if (m_steps == step) {
                m_crashed = true;
                // SimulatedCrash is not an EInOutError, so it is not one of the disk errors that
                // FailStepOnce raises.
                throw SimulatedCrash();
            }
        });
    }
    // Removes the hook, so the steps that RecoverPadFile or a later fixture take are neither
    // counted nor failed.
    ~CrashAtStep() { SetFileStepHook({}); }
    bool crashed() const { return m_crashed; }
    int steps() const { return m_steps; }
    int stepsAfterCrash = 0;

private:
    int m_steps = 0;
    bool m_crashed = false;
};

// Test rows store these values as int, and the tests cast them back with static_cast<Action>.
enum class Action { Close, Encrypt, Decrypt, Create };

// Declared ahead because run() calls createPads(), which is defined after CountingGenerator.
void createPads();

/// Runs the action through the window as a user would; the cipher text for decryption is in the bottom window.
void run(Action action)
{
    // Each case clicks the same button a user would press; Create goes through the pad window
    // instead.
    switch (action) {
    case Action::Close:
        Form1->CloseEB1->click();
        break;
    case Action::Encrypt:
        Form1->EncryptEB1->click();
        break;
    case Action::Decrypt:
        Form1->DecryptEB1->click();
        break;
    // Pad creation needs the three passwords and the lock, so it is a helper rather than one
    // click.
    case Action::Create:
        createPads();
        break;
    }
}

/// The refusal of a program whose pad folder a program of another program folder holds.
std::string padFolderInUse(const ProgramFixture& program)
{
    // The refusal text names the pad folder as the program sees it; when that path goes through a
    // link, fs::canonical resolves it and the real path is added in parentheses.
    const std::string path = program.path("OTP");
    // fs::canonical throws when the path does not exist, so this is only called while the pad
    // folder or its link target exists.
    const std::string real = fs::canonical(path).string();
    return "OTP Encryption is already running from another folder with the same pad folder \"" + path + "\""
        + (real == path ? std::string() : " (that is \"" + real + "\")") + ".";
}

/// The pad generator as a stand-in: counts its runs and writes the asked pages of raw output.
class CountingGenerator : public ProcessRunner {
public:
    // The runner is set for the object's whole lifetime and removed by the destructor, so a test's
    // generator only serves the test that declared it.
    CountingGenerator() { SetProcessRunner(this); }
    ~CountingGenerator() override { SetProcessRunner(nullptr); }
    ProcessResult Run(const std::string&, const std::vector<std::string>& arguments, std::string_view) override
    {
        ++runs;
        // Writes to the last argument, truncating it, as the program's raw output file.
        std::ofstream raw(arguments.back(), std::ios::binary | std::ios::trunc);
        // at(2) throws if fewer than three arguments arrive; substr(2) drops the two-character
        // prefix, so "-n12" gives 12 lines.
        const int lines = std::stoi(arguments.at(2).substr(2));  // "-n<count>"
        for (int line = 1; line <= lines; ++line) {
            raw << line << ")";
            for (int group = 0; group < 20; ++group)
                raw << ' ' << std::string(5, static_cast<char>('0' + (line + group + runs) % 10));
            raw << "\r\n";
        }
        // Always reports a normal exit with code 0, so only the written text decides whether the
        // output is accepted.
        return {ProcessResult::Outcome::Exited, 0};
    }
    // Tests expect 0 when a refused action never reached the generator and 2 after a completed
    // creation.
    int runs = 0;
};

/// Opens the pad window, enters three passwords and locks it, which starts pad creation (a MsgBoxAnswerer says
/// yes); a window left open is closed.
void createPads()
{
    // The lambda runs inside the pad window, which InPadWindow shows.
    InPadWindow([] {
        OTPForm2->CheckBox1->click();
        // Each field gets a different password because its object name is appended after
        // "password-".
        for (QLineEdit* field : {OTPForm2->SenderPW1, OTPForm2->ReceiverPW1, OTPForm2->SharedPW1}) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, QStringLiteral("password-") + field->objectName());
        }
        // The passwords must be typed between the two clicks, since this second click is the one
        // that starts creation.
        OTPForm2->CheckBox1->click();
    });
}

/// Every entry of a folder with its content: what a program must not have touched.
std::map<std::string, std::string> folderContent(const std::string& folder)
{
    // A std::map keyed by file name, so two snapshots compare equal whatever order the directory
    // iterator returns entries in.
    std::map<std::string, std::string> content;
    // Not recursive: only the folder's direct entries are read.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        content[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return content;
}

// How the pad folder's path is taken over while the program runs: renamed away with a new folder
// made, renamed away with a link to another folder, or deleted with a new folder made.
enum class Swap { Moved, Linked, Removed };

} // namespace

// Each test slot builds its own ProgramFixture, so no pad folder, lock or window carries over
// between rows.
class PadSafetyTest : public QObject {
    Q_OBJECT
private slots:
    // Both actions, each with the other message window empty or holding text, which decides
    // whether a question box is shown.
    void failedSaveLeavesEverythingAsBeforeTheClick_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("otherWindowHeldText");
        QTest::newRow("encryption") << true << false;
        QTest::newRow("encryption after clearing the bottom window") << true << true;
        QTest::newRow("decryption") << false << false;
        QTest::newRow("decryption after clearing the top window") << false << true;
    }
    // A save that fails on its first step must leave every window, file and the clipboard as they
    // were before the click, and a retry must then work once.
    void failedSaveLeavesEverythingAsBeforeTheClick()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, otherWindowHeldText);
        // The same pad for sending and receiving lets the cipher text made here be decrypted with
        // the receive pad.
        const std::string pad = MakePad(101, 3);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;  // answers "Yes" to clearing the other window
        // For encryption Memo2 gets old cipher text only in the rows that ask for it; for
        // decryption the cipher text is made first and Memo1 is then filled or emptied.
        if (encrypt) {
            Form1->Memo1->SetText("MEET AT NOON.");
            if (otherWindowHeldText)
                Form1->Memo2->SetText("OLD CIPHER TEXT");
        } else {
            Form1->Memo1->SetText("MEET AT NOON.");
            Form1->EncryptEB1->click();
            Form1->Memo1->SetText(otherWindowHeldText ? "OLD PLAIN TEXT" : "");
        }
        // A known clipboard value, so a copy of a half-done result would show in the comparison.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // A folder where the new text would be written: the save fails on its first step, also for root.
        QVERIFY(QDir().mkpath(QString::fromStdString(PadPartPath(program.path(encrypt ? kSend : kReceive)))));
        // Taken after the obstacle folder exists and before the click, so the whole click is
        // measured.
        const WindowState before(program);

        ErrorRecorder errors;
        (encrypt ? Form1->EncryptEB1 : Form1->DecryptEB1)->click();
        // Exactly one error, and its text names the ".part" path that the folder blocked.
        QCOMPARE(errors.messages.size(), size_t(1));
        QVERIFY2(errors.messages[0].find(".part") != std::string::npos, errors.messages[0].c_str());
        // The question about clearing the other window appears only when that window held text.
        QCOMPARE(answers.shown.size(), size_t(otherWindowHeldText ? 1 : 0));
        const WindowState after(program);
        QCOMPARE(after.liveSend, before.liveSend);
        QCOMPARE(after.viewSend, before.viewSend);
        QCOMPARE(after.liveReceive, before.liveReceive);
        QCOMPARE(after.viewReceive, before.viewReceive);
        QCOMPARE(after.fileSend, before.fileSend);
        QCOMPARE(after.fileReceive, before.fileReceive);
        QCOMPARE(after.memo2, before.memo2);
        QCOMPARE(after.clipboard, before.clipboard);
        // Memo1 is compared only in the decryption rows, where it holds the text that the failed
        // decryption would have replaced.
        if (!encrypt)
            QCOMPARE(after.memo1, before.memo1);
        // No done file was written, so the next start has nothing to finish.
        QVERIFY(!fs::exists(PadDonePath(program.path(encrypt ? kSend : kReceive))));

        // Once the obstacle is gone the same page does the work, once.
        QVERIFY(QDir().rmdir(QString::fromStdString(PadPartPath(program.path(encrypt ? kSend : kReceive)))));
        (encrypt ? Form1->EncryptEB1 : Form1->DecryptEB1)->click();
        // The retry adds no error, and the file ends as PadPages(pad, 1, 2), the same as one
        // successful use.
        QCOMPARE(errors.messages.size(), size_t(1));
        QCOMPARE(program.readFile(encrypt ? kSend : kReceive), PadPages(pad, 1, 2));
        if (!encrypt)
            QCOMPARE(Form1->Memo1->Text(), std::string("MEET AT NOON."));
    }

    // Shares the encryption and decryption rows.
    void saveFailingAfterItsTextIsCompleteStillUsesThePage_data() { encryptionAndDecryptionRows(); }
    // The disk fails after the new text is complete beside the pad: the page counts as used, the
    // result is shown, and the text is put in place by the next save.
    void saveFailingAfterItsTextIsCompleteStillUsesThePage()
    {
        QFETCH(bool, encrypt);
        const std::string pad = MakePad(101, 3);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        // The decryption row first encrypts, so a send page is already spent before the click
        // under test.
        prepareMessage(encrypt);
        // The pad file this action changes; the fault and the wipe count below are both tied to
        // this path.
        const std::string path = program.path(encrypt ? kSend : kReceive);
        ErrorRecorder errors;
        QApplication::clipboard()->setText(QStringLiteral("before"));
        {
            // The disk fails at the first wipe pass, after the new text was complete beside the pad.
            FailStepOnce fault("open", path);
            (encrypt ? Form1->EncryptEB1 : Form1->DecryptEB1)->click();
            // Confirms that an "open" step on this pad did run, so the error below really comes
            // from this fault.
            QVERIFY(fault.failed);
        }
        // One error whose text mentions "next start", telling the user that the waiting text is
        // finished later.
        QCOMPARE(errors.messages.size(), size_t(1));
        QVERIFY2(errors.messages[0].find("next start") != std::string::npos, errors.messages[0].c_str());
        // The page is gone, as it will be from the file: the result shows.
        TPadMemo* live = encrypt ? OTPForm2->SendOTPRE1 : OTPForm2->ReceiveOTPRE1;
        TPadMemo* view = encrypt ? Form1->DisplaySendOTPRE1 : Form1->DisplayReceiveOTPRE1;
        // The live pad and the main window's view both show the pad without the used page,
        // although the file on disk still has it.
        QCOMPARE(live->Text(), PadPages(pad, 1, 2));
        QCOMPARE(view->Text(), PadPages(pad, 1, 2));
        if (encrypt) {
            QVERIFY(Form1->Memo2->Text().ends_with("10100\r\n"));
            // Encryption puts the cipher text on the clipboard, so the clipboard equals Memo2
            // rather than "before".
            QCOMPARE(clipboardText(), Form1->Memo2->Text());
        } else {
            QCOMPARE(Form1->Memo1->Text(), std::string("MEET AT NOON."));
        }
        // The next save (here the close) first puts the waiting text in place and wipes it like any old text.
        std::vector<std::string> wiped;
        // Records the file only at pass 70, giving one entry per file that reaches that pass; the
        // check below expects two for this pad.
        SetWipePassObserver([&](int pass, const std::string& file) {
            if (pass == 70)
                wiped.push_back(file);
        });
        // Closing saves the pads, which is where the waiting text is first put in place.
        QVERIFY(Form1->close());
        // Removed before the function ends, so no later call reaches a lambda that refers to the
        // local vector.
        SetWipePassObserver({});
        QCOMPARE(errors.messages.size(), size_t(1));
        // The pad path is wiped twice during the close.
        QCOMPARE(std::count(wiped.begin(), wiped.end(), path), 2);
        QCOMPARE(program.readFile(encrypt ? kSend : kReceive), PadPages(pad, 1, 2));
        // The done file is gone and the pad holds the used page's removal.
        QVERIFY(!fs::exists(PadDonePath(path)));
    }

    // Each row runs the crash sweep for one action.
    void crashAtAnyStepLeavesWholePadsAfterRecovery_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("close") << int(Action::Close);
        QTest::newRow("encryption") << int(Action::Encrypt);
        QTest::newRow("decryption") << int(Action::Decrypt);
    }
    // Crashes at many file steps of an action and checks that, after recovery, each pad is wholly
    // the old text or wholly the new one, with no leftovers beside it.
    void crashAtAnyStepLeavesWholePadsAfterRecovery()
    {
        QFETCH(int, action);
        // Different third arguments give the two pads different text, so a mix-up between send and
        // receive would show.
        const std::string sendPad = MakePad(101, 3, 5);
        const std::string receivePad = MakePad(101, 3, 6);
        // A cipher text made on the receive pad's first page, by the correspondent whose send pad it is.
        std::string cipher;
        {
            // Its send pad is the tested program's receive pad, so its cipher text decrypts there;
            // the block ends this fixture before the tested one starts.
            ProgramFixture correspondent({.sendPad = receivePad, .receivePad = std::string()});
            QVERIFY(correspondent.start());
            Form1->Memo1->SetText("MEET AT NOON.");
            Form1->EncryptEB1->click();
            cipher = Form1->Memo2->Text();
        }
        // Sets up the same message before every run; the close needs nothing.
        const auto prepare = [&] {
            if (static_cast<Action>(action) == Action::Encrypt)
                Form1->Memo1->SetText("MEET AT NOON.");
            else if (static_cast<Action>(action) == Action::Decrypt)
                Form1->Memo2->SetText(cipher);
        };
        // The pads as the action leaves them when nothing goes wrong.
        std::string newSend = sendPad;
        // Start as the old pads and are replaced by the outcome of a run without a crash.
        std::string newReceive = receivePad;
        // Total file steps of that run, which limits the crash sweep.
        int steps = 0;
        {
            ProgramFixture program({.sendPad = sendPad, .receivePad = receivePad});
            QVERIFY(program.start());
            prepare();
            // Step 0 is never reached, so this run only counts its steps.
            CrashAtStep counter(0);
            run(static_cast<Action>(action));
            steps = counter.steps();
            // The pads as a run without a crash leaves them: the second allowed outcome after a
            // crash.
            newSend = program.readFile(kSend);
            newReceive = program.readFile(kReceive);
        }
        // With more than 200 steps, the first twelve and the last twelve below never overlap.
        QVERIFY(steps > 200);
        // Every step of the first save and of the last, and a sample of the wipe passes between them.
        std::set<int> crashSteps;
        // Keeps steps 1–12, the last twelve and every multiple of 23; for 250 steps that is 1–12,
        // 239–250 and 23, 46 … 230, 34 crashes in all.
        for (int step = 1; step <= steps; ++step) {
            if (step <= 12 || step > steps - 12 || step % 23 == 0)
                crashSteps.insert(step);
        }
        // A fresh fixture for each step, so every crash starts from the same untouched pads.
        for (const int step : crashSteps) {
            ProgramFixture program({.sendPad = sendPad, .receivePad = receivePad});
            QVERIFY(program.start());
            prepare();
            ErrorRecorder errors;
            std::string shownCipher;
            {
                CrashAtStep crash(step);
                run(static_cast<Action>(action));
                // Fails with the step number if the action ended before reaching that step.
                QVERIFY2(crash.crashed(), qPrintable(QStringLiteral("step %1").arg(step)));
                // No file step ran after the throw, so the crashed state is what a killed program
                // would leave.
                QCOMPARE(crash.stepsAfterCrash, 0);
            }
            // A message never shows on a page that may come back.
            if (static_cast<Action>(action) == Action::Encrypt)
                QVERIFY(Form1->Memo2->Text().empty());
            // The program is stopped first; RecoverPadFile then runs on each pad as a new start
            // would.
            program.stop();
            for (const char* pad : {kSend, kReceive})
                RecoverPadFile(program.path(pad));
            const std::string send = program.readFile(kSend);
            const std::string receive = program.readFile(kReceive);
            // Either outcome is whole; anything between, such as a partly wiped pad, fails with
            // the step number.
            QVERIFY2(send == sendPad || send == newSend, qPrintable(QStringLiteral("send pad, step %1").arg(step)));
            QVERIFY2(receive == receivePad || receive == newReceive,
                     qPrintable(QStringLiteral("receive pad, step %1").arg(step)));
            // Neither the part nor the done file may remain beside either pad after recovery.
            for (const char* pad : {kSend, kReceive}) {
                for (const std::string& beside : {PadPartPath(program.path(pad)), PadDonePath(program.path(pad))})
                    QVERIFY2(!fs::exists(beside), beside.c_str());
            }
        }
    }

    // A start finds a done file beside the send pad and part and raw files beside the receive pad,
    // and must apply the first and drop the others.
    void startUpFinishesAnInterruptedSave()
    {
        const std::string oldPad = MakePad(101, 3);
        const std::string newPad = PadPages(oldPad, 1, 2);
        // The send pad is the same size but all 0xFF bytes, so the test only passes if the done
        // file's text replaces it.
        ProgramFixture program({.sendPad = std::string(oldPad.size(), '\xff'), .receivePad = oldPad});
        program.writeFile(std::string(kSend) + ".done", newPad);
        program.writeFile(std::string(kReceive) + ".part", "OTP 1");
        program.writeFile(std::string(kReceive) + ".raw", "1) 12345");
        ErrorRecorder errors;
        QVERIFY(program.start());
        QVERIFY(errors.messages.empty());
        // The done text reaches both the view and the live pad, while the receive pad keeps its
        // old text because a part file is never applied.
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), newPad);
        QCOMPARE(OTPForm2->SendOTPRE1->Text(), newPad);
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), oldPad);
        for (const char* leftover : {"OTP/sotpfile.txt.done", "OTP/rotpfile.txt.part", "OTP/rotpfile.txt.raw"})
            QVERIFY2(!program.exists(leftover), leftover);
    }

    // Another program holding the folder makes a start fail without touching anything, until that
    // program is killed.
    void aSecondProgramOnTheFolderIsRefusedUntilTheFirstDies()
    {
        const std::string pad = MakePad(101, 2);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        // An interrupted save that a refused start must not touch.
        program.writeFile(std::string(kSend) + ".done", PadPages(pad, 1, 1));
        // Holds the program folder, as a running program would.
        OtherProgram first(program.folder());
        QVERIFY(first.holding());
        {
            MsgBoxAnswerer answers;
            ErrorRecorder errors;
            QVERIFY(!program.start());
            // One message box with exactly this text; mode 1 is the box kind the refusal uses.
            QCOMPARE(answers.Texts(), std::vector<std::string>{"OTP Encryption is already running from this folder."});
            QCOMPARE(answers.shown[0].mode, 1);
            QVERIFY(errors.messages.empty());
            // The refusal happens before the pad window is made and before any pad is read into
            // the main window.
            QVERIFY(OTPForm2 == nullptr);
            QVERIFY(Form1->DisplaySendOTPRE1->Text().empty());
            // Stopped inside the block, so its MsgBoxAnswerer and ErrorRecorder cover the whole
            // refused run.
            program.stop();
        }
        // The pad file, the pending done file and the absent settings file show that the refused
        // start wrote nothing.
        QCOMPARE(program.readFile(kSend), pad);
        QVERIFY(program.exists(std::string(kSend) + ".done"));
        QVERIFY(!program.exists("otp-encryption.ini"));

        // Killed outright, the first program leaves no lock behind.
        first.kill();
        // After the kill the start succeeds with no box shown, and applies the done file that was
        // left waiting.
        MsgBoxAnswerer answers;
        QVERIFY(program.start());
        QVERIFY(answers.shown.empty());
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), PadPages(pad, 1, 1));
        QVERIFY(Form1->close());
    }

    // Twelve rows: each of the two pads and the settings file as a symbolic link, a FIFO, a folder
    // or a second hard link.
    void nonRegularFilesAreRefusedAndNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        for (const char* file : {kSend, kReceive, "otp-encryption.ini"}) {
            for (const char* kind : {"link", "fifo", "folder", "hard link"})
                QTest::addRow("%s %s", kind, file) << QString::fromLatin1(file) << QString::fromLatin1(kind);
        }
    }
    // The program must start, report a pad it cannot read, and never write through or replace the
    // odd entry.
    void nonRegularFilesAreRefusedAndNeverWrittenThrough()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        const std::string pad = MakePad(101, 2);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        const std::string path = program.path(file.toStdString());
        const std::string target = program.path("target.txt");
        // The target looks like a settings file with BeginNo1_Value=7, so reading it through a
        // link would show 7 in the pad window instead of 101.
        program.writeFile("target.txt", "[TApplication.OTPForm2]\nBeginNo1_Value=7\n");
        // The real file is removed first so that the odd entry can be made under its name.
        fs::remove(path);
        if (kind == QLatin1String("link"))
            QVERIFY(::symlink(target.c_str(), path.c_str()) == 0);
        else if (kind == QLatin1String("hard link"))
            QVERIFY(::link(target.c_str(), path.c_str()) == 0);
        else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(path.c_str(), 0600) == 0);
        else
            QVERIFY(fs::create_directory(path));
        // Pad rows expect read errors; the settings rows expect a silent start with default
        // values.
        const bool isPad = file.startsWith(QLatin1String("OTP/"));

        ErrorRecorder errors;
        QVERIFY(program.start());  // a FIFO must not hang the start
        if (isPad) {
            // Each start-up read reports it: the main window's creation, the pad window's, the first activation.
            QCOMPARE(errors.messages.size(), size_t(3));
            for (const std::string& message : errors.messages)
                QVERIFY2(message.find(file.toStdString()) != std::string::npos
                             && message.find(kind == QLatin1String("link")        ? "symbolic link"
                                                 : kind == QLatin1String("hard link") ? "it has other links"
                                                 : kind == QLatin1String("fifo")      ? "not a regular file"
                                                                                      : "folder")
                                 != std::string::npos,
                         message.c_str());
        } else {
            QVERIFY(errors.messages.empty());
            // The value stays 101, so the settings were not read through the odd entry.
            QCOMPARE(OTPForm2->BeginNo1->text(), QStringLiteral("101"));
        }
        QVERIFY(Form1->close());
        program.stop();

        // The target's text is unchanged: nothing was written through the link or the hard link.
        QCOMPARE(program.readFile("target.txt"), std::string("[TApplication.OTPForm2]\nBeginNo1_Value=7\n"));
        struct stat info {};
        // lstat examines the entry itself rather than what a link points to.
        QCOMPARE(::lstat(path.c_str(), &info), 0);
        if (kind == QLatin1String("link"))
            QVERIFY(S_ISLNK(info.st_mode));
        else if (kind == QLatin1String("hard link"))
            QVERIFY(S_ISREG(info.st_mode) && info.st_nlink == 2);
        else if (kind == QLatin1String("fifo"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else
            QVERIFY(S_ISDIR(info.st_mode));
        // The other pad is saved as usual.
        QCOMPARE(program.readFile(file.toStdString() == kSend ? kReceive : kSend), pad);
    }

    // Two program folders whose pad folders are one folder through a link must refuse each other,
    // whichever holds it first.
    void programFoldersSharingOnePadFolderRefuseEachOther()
    {
        const std::string pad = MakePad(101, 2);
        ProgramFixture first({.sendPad = pad, .receivePad = pad});
        // Neither pad is given, so the second fixture's pad folder can be swapped for a link.
        ProgramFixture second({.sendPad = std::nullopt, .receivePad = std::nullopt});
        // The second program's pad folder is the first one's, through a link.
        QVERIFY(QDir(QString::fromStdString(second.path("OTP"))).removeRecursively());
        // The second program's "OTP" becomes a link to the first program's pad folder.
        QVERIFY(::symlink(first.path("OTP").c_str(), second.path("OTP").c_str()) == 0);
        OtherProgram running(first.folder());
        QVERIFY(running.holding());
        {
            MsgBoxAnswerer answers;
            ErrorRecorder errors;
            // The refusal names the link path with its real path added, as padFolderInUse builds
            // it.
            QVERIFY(!second.start());
            QCOMPARE(answers.Texts(), std::vector<std::string>{padFolderInUse(second)});
            QVERIFY(errors.messages.empty());
            QVERIFY(OTPForm2 == nullptr);
            second.stop();
        }
        QCOMPARE(first.readFile(kSend), pad);

        // And the other way round: the program on the linked folder runs, the first one is refused.
        running.kill();
        // Now the program on the linked folder holds the shared pad folder.
        OtherProgram linked(second.folder());
        QVERIFY(linked.holding());
        MsgBoxAnswerer answers;
        QVERIFY(!first.start());
        QCOMPARE(answers.Texts(), std::vector<std::string>{padFolderInUse(first)});
        first.stop();
    }

    // Twelve rows: each action combined with each way of taking over the pad folder's path.
    void aPadFolderReplacedWhileRunningIsNeverWritten_data()
    {
        QTest::addColumn<int>("actionRow");
        QTest::addColumn<int>("swapRow");
        const std::pair<const char*, Action> actions[] = {
            {"encryption", Action::Encrypt}, {"decryption", Action::Decrypt}, {"close", Action::Close},
            {"pad creation", Action::Create}};
        const std::pair<const char*, Swap> swaps[] = {{"moved away, a new folder made", Swap::Moved},
                                                      {"moved away, a link to another folder", Swap::Linked},
                                                      {"deleted, a new folder with pads made", Swap::Removed}};
        for (const auto& [actionName, action] : actions) {
            for (const auto& [swapName, swap] : swaps)
                QTest::addRow("%s, %s", actionName, swapName) << int(action) << int(swap);
        }
    }
    // Once the pad folder's path leads to another folder, no action may read, show or write pads,
    // nor run the generator; with the folder back, the action works once.
    void aPadFolderReplacedWhileRunningIsNeverWritten()
    {
        QFETCH(int, actionRow);
        QFETCH(int, swapRow);
        const auto action = static_cast<Action>(actionRow);
        const auto swap = static_cast<Swap>(swapRow);
        const std::string pad = MakePad(101, 3);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        // Counts generator runs; a refused creation must leave this at 0.
        CountingGenerator generator;
        if (action == Action::Encrypt || action == Action::Decrypt)
            prepareMessage(action == Action::Encrypt);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const WindowState before(program);

        // Another folder takes the pad folder's path, with pads of its own and a generator.
        const std::string padFolder = program.path("OTP");
        // Moved and Linked keep the loaded folder as "OTP.old"; Removed deletes it, so nothing of
        // it remains to check.
        const std::string loaded = program.path("OTP.old");
        // Only the Linked case makes a separate folder; the others make the new folder at the pad
        // folder's own path.
        const std::string other = swap == Swap::Linked ? program.path("other") : padFolder;
        if (swap == Swap::Removed)
            fs::remove_all(padFolder);
        else
            fs::rename(padFolder, loaded);
        fs::create_directory(other);
        const std::string otherPad = MakePad(201, 3, 9);
        // The other folder gets its own pad texts and an "otp.exe", all as the same known text, so
        // any write into it changes the snapshot.
        for (const char* name : {"sotpfile.txt", "rotpfile.txt", "otp.exe"})
            std::ofstream(other + "/" + name, std::ios::binary) << otherPad;
        if (swap == Swap::Linked)
            fs::create_directory_symlink(other, padFolder);
        // Snapshots of both folders, compared after the action to prove that nothing was written.
        const std::map<std::string, std::string> otherBefore = folderContent(other);
        const std::map<std::string, std::string> loadedBefore =
            swap == Swap::Removed ? std::map<std::string, std::string>() : folderContent(loaded);

        ErrorRecorder errors;
        run(action);
        // One error naming the pad folder and saying it is not the folder the pads were loaded
        // from.
        QCOMPARE(errors.messages.size(), size_t(1));
        QVERIFY2(errors.messages[0].find("the pad folder \"" + padFolder + "\"") != std::string::npos
                     && errors.messages[0].find("is not the folder OTP Encryption loaded its pads from")
                         != std::string::npos,
                 errors.messages[0].c_str());
        QCOMPARE(generator.runs, 0);
        // Nothing shown, nothing taken from the pads the program holds, nothing written anywhere.
        const WindowState after(program);
        QCOMPARE(after.liveSend, before.liveSend);
        QCOMPARE(after.liveReceive, before.liveReceive);
        // The live pads still count as holding their file's text.
        QVERIFY(OTPForm2->SendOTPRE1->HoldsFileText() && OTPForm2->ReceiveOTPRE1->HoldsFileText());
        QCOMPARE(after.viewSend, before.viewSend);
        QCOMPARE(after.viewReceive, before.viewReceive);
        QCOMPARE(after.clipboard, before.clipboard);
        // For actions other than close, both message windows are unchanged too.
        if (action != Action::Close) {
            QCOMPARE(after.memo1, before.memo1);
            QCOMPARE(after.memo2, before.memo2);
        } else {
            // The close ends when the folder the pads came from, wherever it went, still holds them: nothing is
            // lost. A deleted folder took them with it, so the window stays for another try.
            QCOMPARE(Form1->isVisible(), swap == Swap::Removed);
        }
        // The replacing folder is untouched in every row.
        QVERIFY(folderContent(other) == otherBefore);
        if (swap == Swap::Removed)
            return;
        // The loaded folder under its new name is also untouched.
        QVERIFY(folderContent(loaded) == loadedBefore);
        if (action == Action::Close)
            return;

        // Its own folder back in its place, the same action uses the same pages, once.
        const std::string otherNow = swap == Swap::Linked ? other : program.path("OTP.other");
        if (swap == Swap::Linked)
            fs::remove(padFolder);
        else
            fs::rename(padFolder, otherNow);
        // The loaded folder goes back to its own path before the retry.
        fs::rename(loaded, padFolder);
        run(action);
        // The retry adds no error.
        QCOMPARE(errors.messages.size(), size_t(1));
        switch (action) {
        case Action::Encrypt:
            QVERIFY(Form1->Memo2->Text().ends_with("10100\r\n"));
            QCOMPARE(program.readFile(kSend), PadPages(pad, 1, 2));
            break;
        case Action::Decrypt:
            QCOMPARE(Form1->Memo1->Text(), std::string("MEET AT NOON."));
            QCOMPARE(program.readFile(kReceive), PadPages(pad, 1, 2));
            break;
        case Action::Close:
            break;
        case Action::Create:
            // Two runs, both from the retry, because the refused attempt left the count at 0.
            QCOMPARE(generator.runs, 2);
            // The new pads on disk match what the pad window holds, and differ from the old pad.
            QCOMPARE(program.readFile(kSend), OTPForm2->SendOTPRE1->Text());
            QCOMPARE(program.readFile(kReceive), OTPForm2->ReceiveOTPRE1->Text());
            QVERIFY(program.readFile(kSend) != pad);
            break;
        }
        // Moving the replacing folder aside did not change its content.
        QVERIFY(folderContent(otherNow) == otherBefore);
    }

    // Which program reaches a folder that appears after start-up first, with either program folder
    // seeing it through a link.
    void aPadFolderMadeAfterStartUpServesOneProgram_data()
    {
        QTest::addColumn<bool>("thisProgramFirst");
        QTest::addColumn<bool>("thisFolderLinks");
        QTest::newRow("this program creates pads first") << true << false;
        QTest::newRow("this program, through a link, creates pads first") << true << true;
        QTest::newRow("another program starts on it first") << false << false;
        QTest::newRow("another program starts on it first, this one through a link") << false << true;
    }
    // A pad folder made after start-up takes the lock of the first program to use it, and a
    // program from the other folder is then refused.
    void aPadFolderMadeAfterStartUpServesOneProgram()
    {
        QFETCH(bool, thisProgramFirst);
        QFETCH(bool, thisFolderLinks);
        ProgramFixture program({.sendPad = std::nullopt, .receivePad = std::nullopt});
        ProgramFixture other({.sendPad = std::nullopt, .receivePad = std::nullopt});
        // remove_all returning a count above 0 confirms that both pad folders existed and are now
        // gone.
        QVERIFY(fs::remove_all(program.path("OTP")) > 0 && fs::remove_all(other.path("OTP")) > 0);
        const std::string shared = (thisFolderLinks ? other : program).path("OTP");
        // The folder reached through the link is made at `shared` only later, so the link points
        // to nothing at start-up.
        fs::create_directory_symlink(shared, (thisFolderLinks ? program : other).path("OTP"));
        {
            // The read errors of a start without pads are caught here and not checked.
            ErrorRecorder readErrors;
            QVERIFY(program.start());
        }
        // Now the folder appears, with pads.
        const std::string pad = MakePad(101, 3);
        fs::create_directory(shared);
        for (const char* name : {"sotpfile.txt", "rotpfile.txt"})
            std::ofstream(shared + "/" + name, std::ios::binary) << pad;
        MsgBoxAnswerer answers;
        ErrorRecorder errors;
        CountingGenerator generator;
        // In these rows the other program holds the folder first, so creation is refused, the
        // generator never runs and the folder stays as it was.
        if (!thisProgramFirst) {
            OtherProgram running(other.folder());
            QVERIFY(running.holding());
            const std::map<std::string, std::string> content = folderContent(shared);
            createPads();
            QCOMPARE(errors.messages.size(), size_t(1));
            QVERIFY2(errors.messages[0].find(padFolderInUse(program)) != std::string::npos,
                     errors.messages[0].c_str());
            QCOMPARE(generator.runs, 0);
            QVERIFY(Form1->close());
            // Compared after the window is closed, so the close also wrote nothing there.
            QVERIFY(folderContent(shared) == content);
            return;
        }
        createPads();
        QVERIFY2(errors.messages.empty(), errors.messages.empty() ? "" : errors.messages[0].c_str());
        // A successful creation runs the generator twice, and the send pad file then holds the new
        // text.
        QCOMPARE(generator.runs, 2);
        const std::string made = program.readFile(kSend);
        QVERIFY(made != pad);
        QCOMPARE(OTPForm2->SendOTPRE1->Text(), made);
        // The creation took the folder's lock: a program of the other folder is refused now.
        {
            OtherProgram late(other.folder());
            // A program started from the other folder now gets PadFolderBusy.
            QCOMPARE(late.result(), ProgramLockResult::PadFolderBusy);
        }
        Form1->Memo1->SetText("MEET AT NOON.");
        Form1->EncryptEB1->click();
        QVERIFY(errors.messages.empty());
        // The expected page count comes from the made pad's line count: 18 lines give 18/6 - 1 =
        // 2.
        QCOMPARE(program.readFile(kSend), PadPages(made, 1, static_cast<int>(SplitLines(made).size() / 6) - 1));
        QVERIFY(Form1->close());
    }

    void padsReadAfterAStartWithoutTheirFolderTakeItsLockFirst_data()
    {
        QTest::addColumn<bool>("otherHoldsIt");
        QTest::newRow("free") << false;
        QTest::newRow("another program holds it") << true;
    }
    // Pads that appear between the windows' creation and the first activation must take the
    // folder's lock before being read.
    void padsReadAfterAStartWithoutTheirFolderTakeItsLockFirst()
    {
        QFETCH(bool, otherHoldsIt);
        ProgramFixture program({.sendPad = std::nullopt, .receivePad = std::nullopt});
        ProgramFixture other({.sendPad = std::nullopt, .receivePad = std::nullopt});
        QVERIFY(fs::remove_all(program.path("OTP")) > 0 && fs::remove_all(other.path("OTP")) > 0);
        // The other program folder's "OTP" links to this program's pad folder, which does not
        // exist yet.
        fs::create_directory_symlink(program.path("OTP"), other.path("OTP"));
        // Only the windows are created here, so the test can act before the first activation.
        program.activate();
        {
            ErrorRecorder readErrors;
            // The read errors of the missing folder are caught and not checked.
            QVERIFY(CreateForms());
        }
        // Between the windows' creation and the first activation, which reads the pads again.
        const std::string pad = MakePad(101, 3);
        fs::create_directory(program.path("OTP"));
        for (const char* name : {kSend, kReceive})
            program.writeFile(name, pad);
        // In an optional so that it is held only in the row that needs it, and held until the test
        // ends.
        std::optional<OtherProgram> running;
        if (otherHoldsIt) {
            running.emplace(other.folder());
            QVERIFY(running->holding());
        }
        ErrorRecorder errors;
        ShowMainForm();
        // Two errors from the activation's reads; when the folder is held, each error names a pad
        // file and includes the refusal text.
        QCOMPARE(errors.messages.size(), size_t(2));
        if (otherHoldsIt) {
            for (const std::string& message : errors.messages)
                QVERIFY2(message.starts_with("Cannot read file \"" + program.path("OTP/"))
                             && message.find(padFolderInUse(program)) != std::string::npos,
                         message.c_str());
        } else {
            // When the folder was free, the activation took its lock, so a program from the other
            // folder is refused.
            OtherProgram late(other.folder());
            QCOMPARE(late.result(), ProgramLockResult::PadFolderBusy);
        }
        // In both rows the main window ends without file text in either pad view.
        QVERIFY(!Form1->DisplaySendOTPRE1->HoldsFileText() && !Form1->DisplayReceiveOTPRE1->HoldsFileText());
        QVERIFY(Form1->close());
        program.stop();
        // After stop, both pad files still hold the text the test wrote.
        QCOMPARE(program.readFile(kSend), pad);
        QCOMPARE(program.readFile(kReceive), pad);
    }

    // A missing pad folder gives only read errors, no question box, and is not recreated.
    void aMissingPadFolderGivesTheReadErrorsOnly()
    {
        ProgramFixture program;
        QVERIFY(QDir(QString::fromStdString(program.path("OTP"))).removeRecursively());
        MsgBoxAnswerer answers;
        ErrorRecorder errors;
        QVERIFY(program.start());
        QVERIFY(answers.shown.empty());
        // Each pad at the main window's creation, the pad window's, and the first activation.
        QCOMPARE(errors.messages.size(), size_t(6));
        QVERIFY(Form1->close());
        // Closing did not create the pad folder.
        QVERIFY(!program.exists("OTP"));
    }

    // Shares the encryption and decryption rows.
    void aFailedFolderSyncAfterTheCommitShowsNothing_data() { encryptionAndDecryptionRows(); }
    // A failed folder sync after the new name is in place must show no result, since the old file
    // with the page could still come back.
    void aFailedFolderSyncAfterTheCommitShowsNothing()
    {
        QFETCH(bool, encrypt);
        const std::string pad = MakePad(101, 3);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        prepareMessage(encrypt);
        const std::string path = program.path(encrypt ? kSend : kReceive);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const WindowState before(program);
        ErrorRecorder errors;
        {
            // The folder sync right after the new text took its complete name fails (EIO, or ENOSPC opening the
            // folder): a power loss could still bring back the old file, with the page in it.
            FailStepOnce fault("fsync folder after commit");
            (encrypt ? Form1->EncryptEB1 : Form1->DecryptEB1)->click();
            QVERIFY(fault.failed);
        }
        QCOMPARE(errors.messages.size(), size_t(1));
        // The error is the disk error itself and does not speak of a next start.
        QVERIFY2(errors.messages[0].find("Input/output error") != std::string::npos, errors.messages[0].c_str());
        QVERIFY2(errors.messages[0].find("next start") == std::string::npos, errors.messages[0].c_str());
        const WindowState after(program);
        // The whole window state, clipboard included, is as before the click.
        QVERIFY(after == before);
        QVERIFY(!fs::exists(PadDonePath(path)) && !fs::exists(PadPartPath(path)));

        // The page is still there for one use; a new start finds the pad as it was.
        (encrypt ? Form1->EncryptEB1 : Form1->DecryptEB1)->click();
        // The page is used on the retry with no new error.
        QCOMPARE(errors.messages.size(), size_t(1));
        if (encrypt)
            QVERIFY(Form1->Memo2->Text().ends_with("10100\r\n"));
        else
            QCOMPARE(Form1->Memo1->Text(), std::string("MEET AT NOON."));
        QCOMPARE(program.readFile(encrypt ? kSend : kReceive), PadPages(pad, 1, 2));
        program.stop();
        // RecoverPadFile after stop leaves the file as the retry saved it.
        RecoverPadFile(path);
        QCOMPARE(program.readFile(encrypt ? kSend : kReceive), PadPages(pad, 1, 2));
    }

    // Leftovers that are hard links to another file, for a pad part file, a raw file and the
    // settings part file.
    void leftoversWithOtherLinksAreRemovedWithoutTouchingTheOtherFile_data()
    {
        QTest::addColumn<QString>("leftover");
        for (const char* leftover : {"OTP/sotpfile.txt.part", "OTP/rotpfile.txt.raw", "otp-encryption.ini.part"})
            QTest::newRow(leftover) << QString::fromLatin1(leftover);
    }
    void leftoversWithOtherLinksAreRemovedWithoutTouchingTheOtherFile()
    {
        QFETCH(QString, leftover);
        const std::string pad = MakePad(101, 2);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        program.writeFile("backup.txt", pad);
        // The leftover is made as a second name of "backup.txt", so clearing it in place would
        // change the backup.
        QVERIFY(::link(program.path("backup.txt").c_str(), program.path(leftover.toStdString()).c_str()) == 0);
        ErrorRecorder errors;
        MsgBoxAnswerer answers;
        QVERIFY(program.start());
        QVERIFY(errors.messages.empty());
        // The leftover name is gone after start-up.
        QVERIFY(!program.exists(leftover.toStdString()));
        Form1->Memo1->SetText("MEET AT NOON.");
        Form1->EncryptEB1->click();
        QVERIFY(Form1->close());
        program.stop();
        QVERIFY(errors.messages.empty());
        // The backup keeps its text, so the leftover was removed as a name only; the send pad
        // still loses one page through the encryption.
        QCOMPARE(program.readFile("backup.txt"), pad);
        QCOMPARE(program.readFile(kSend), PadPages(pad, 1, 1));
    }

    // A settings part file is deleted at start-up and its values are not applied: BeginNo1 stays
    // 101, not the 7 it holds.
    void aLeftoverSettingsTextIsRemovedAtStartUp()
    {
        ProgramFixture program;
        program.writeFile("otp-encryption.ini.part", "[TApplication.OTPForm2]\nBeginNo1_Value=7\n");
        QVERIFY(program.start());
        QVERIFY(!program.exists("otp-encryption.ini.part"));
        QCOMPARE(OTPForm2->BeginNo1->text(), QStringLiteral("101"));
    }

    // Three done texts that are not valid pads: a short page, 134 bytes of 0xFF, and a page
    // without its line ends.
    void aLeftoverOfAnyTextTakesThePadsPlace_data()
    {
        QTest::addColumn<QByteArray>("done");
        QTest::newRow("33 bytes") << QByteArray("OTP 101\r\n12345 67890 12345 67890\r\n");
        QTest::newRow("0xFF bytes") << QByteArray(134, '\xff');
        QTest::newRow("a page without its line ends") << QByteArray::fromStdString(MakePad(102, 1)).replace("\r\n", "");
    }
    // Any done file replaces the send pad at start, whatever its text, and the close then saves
    // it.
    void aLeftoverOfAnyTextTakesThePadsPlace()
    {
        QFETCH(QByteArray, done);
        // A 300-page pad, so the done text is far from the pad it replaces.
        const std::string pad = MakePad(101, 300);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        program.writeFile(std::string(kSend) + ".done", done.toStdString());
        MsgBoxAnswerer answers;
        ErrorRecorder errors;
        QVERIFY(program.start());
        // Only a new text written whole becomes a done file: it is the pad, whatever the user made of the pad.
        QVERIFY(errors.messages.empty());
        // The done text is shown byte for byte in the live pad and in the view.
        QCOMPARE(OTPForm2->SendOTPRE1->Text(), done.toStdString());
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), done.toStdString());
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), pad);
        const std::string saved = Form1->DisplaySendOTPRE1->TextFromLine(0);  // every line ended by CR LF
        QVERIFY(Form1->close());
        program.stop();
        QVERIFY(errors.messages.empty());
        // The close saves the line-ended text read back from the view, and no done file remains.
        QCOMPARE(program.readFile(kSend), saved);
        QVERIFY(!program.exists(std::string(kSend) + ".done"));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(PadSafetyTest)
#include "pad_safety_test.moc"
