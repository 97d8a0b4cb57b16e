// The pad window through its real widgets: the lock, the create action, pad creation with stand-in generators,
// failures, secrets, settings between runs.
#include "DigestSha512.h"
#include "ErrorRecorder.h"
#include "GradientButton.h"
#include "MsgBoxAnswerer.h"
#include "PadFile.h"
#include "PadMemo.h"
#include "PadText.h"
#include "ProcessRunner.h"
#include "ProgramFixture.h"
#include "SeedDerivation.h"
#include "SwapPattern.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Two pads from the same helper that differ only in the last argument. Tests compare the pad files
// and views against them to see whether a pad was replaced.
const std::string kSendPad = MakePad(101, 2, 11);
const std::string kReceivePad = MakePad(101, 2, 22);
// This exact text is the first box of every create action that passes its checks. Tests compare
// recorded box texts against it.
constexpr const char* kConfirmation = "C*Create (and replace) current pad?";

// Stand-in generators, installed at OTP/otp.exe. Each records its arguments and environment in calls.log beside
// the program, so that tests can see what left the process.
const std::string kRecordCall = R"(dir=${0%/OTP/otp.exe}
{ echo "--- call"; printf '%s\n' "$0" "$@"; env; } >> "$dir/calls.log"
)";

// Pages from the seed on standard input: "k) " and twenty groups of five digits, CR LF, as the generator writes.
const std::string kWritePages = R"(n=${3#-n}
IFS= read -r seed
: > "$5"
i=1
while [ "$i" -le "$n" ]; do
  d=$( (printf '%s/%s/a' "$seed" "$i" | sha512sum; printf '%s/%s/b' "$seed" "$i" | sha512sum) | tr -dc 0-9 | cut -c1-100)
  g=$(printf '%s' "$d" | sed 's/...../& /g; s/ $//')
  printf '%d) %s\r\n' "$i" "$g" >> "$5"
  i=$((i+1))
done
)";

// Writes the generator as a shell script at OTP/otp.exe: the shebang, then kRecordCall, then the
// given body. The call is logged before the body runs, so a body that fails, exits early or kills
// itself still leaves its arguments and environment in calls.log.
void installGenerator(const ProgramFixture& program, const std::string& body)
{
    program.writeFile("OTP/otp.exe", "#!/bin/sh\n" + kRecordCall + body);
    ::chmod(program.path("OTP/otp.exe").c_str(), 0700);
}

// The defaults pass every check: each password has at least five characters and three pages are
// asked. A test changes one field to reach a refusal. An empty pattern leaves the pattern field
// untouched.
struct Inputs {
    std::string send = "send-password";
    std::string receive = "receive-password";
    std::string shared = "shared-password";
    bool hashing = true;
    std::string pattern;
    std::string quantity = "3";
};

void type(QLineEdit* field, const std::string& text)
{
    // The click gives the field focus, and that click is also what marks the shared field as
    // clicked when it is typed into last.
    QTest::mouseClick(field, Qt::LeftButton);
    // keyClicks knows only ASCII; other characters arrive as keys that carry their text.
    for (const QChar c : QString::fromStdString(text))
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

/// Unlocks, fills the fields as a user would (the shared password last, with a click into it), and locks again,
/// which starts the create action.
void enterAndLock(const Inputs& inputs)
{
    // The first click unticks the lock, which enables the inputs. The QVERIFY stops the fill if
    // the window did not unlock.
    OTPForm2->CheckBox1->click();
    QVERIFY(!OTPForm2->CheckBox1->isChecked());
    // The field already holds a value such as "100", and it takes at most three digits, so typed
    // digits would be refused or appended without the clear.
    OTPForm2->Quanity1->clear();
    type(OTPForm2->Quanity1, inputs.quantity);
    // Hashing is set by clicking, and only when it differs, so the box ends up as inputs.hashing
    // asks whatever its stored state was.
    if (OTPForm2->Sha512HashPW1->isChecked() != inputs.hashing)
        OTPForm2->Sha512HashPW1->click();
    // The pattern field keeps the enabled state it got at the unlock, so a pattern can still be
    // typed right after hashing was unticked above. This is how the "no hashing, pattern ignored"
    // row types "2,9".
    if (!inputs.pattern.empty()) {
        QVERIFY(OTPForm2->ScramblePattern1->isEnabled());
        OTPForm2->ScramblePattern1->clear();
        type(OTPForm2->ScramblePattern1, inputs.pattern);
    }
    type(OTPForm2->SenderPW1, inputs.send);
    type(OTPForm2->ReceiverPW1, inputs.receive);
    type(OTPForm2->SharedPW1, inputs.shared);
    // The lock click starts the create action only because the shared field received a click
    // above; a relock without that click starts nothing.
    OTPForm2->CheckBox1->click();
}

// Twenty groups of five digits, the 100 digits of one raw generator line. RecordingRunner writes
// this same text on every line.
constexpr const char* kRawGroups = "11111 22222 33333 44444 55555 66666 77777 88888 99999 00000 "
                                   "12345 67890 13579 24680 11223 34455 66778 89900 10101 20202";
/// The page that every line of kRawGroups gives, without its header.
constexpr const char* kRawGroupsKeyLines = "11111 22222 33333 44444\r\n55555 66666 77777 88888\r\n"
                                           "99999 00000 12345 67890\r\n13579 24680 11223 34455\r\n"
                                           "66778 89900 10101 20202\r\n";

/// Records every run and writes the asked number of raw lines into the pad file, as a generator would.
class RecordingRunner : public ProcessRunner {
public:
    // One recorded run: the program path, its arguments and a copy of what was given on standard
    // input.
    struct Call {
        std::string program;
        std::vector<std::string> arguments;
        std::string input;
    };
    // Installing in the constructor and removing in the destructor ties the replacement to this
    // object's scope. It must stay alive until the create action has run, or the real generator
    // would be started.
    RecordingRunner() { SetProcessRunner(this); }
    ~RecordingRunner() override { SetProcessRunner(nullptr); }

    // No process is started. The output file is the last argument, and the page count comes from
    // the third argument: "-n25" gives substr(2) == "25", so 25 lines are written. The run always
    // reports a normal exit with status 0.
    ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                      std::string_view input) override
    {
        // The input is copied into a std::string because a string_view does not own its characters
        // and may dangle once Run returns.
        calls.push_back({program, arguments, std::string(input)});
        // Truncating means an existing raw file from an earlier run never leaves stale lines
        // behind the new ones.
        std::ofstream out(arguments.back(), std::ios::binary | std::ios::trunc);
        // at(2) throws if fewer than three arguments arrive, and stoi throws if the text after
        // "-n" is not a number, so a changed argument layout fails loudly.
        const int lines = std::stoi(arguments.at(2).substr(2));
        for (int k = 1; k <= lines; ++k)
            out << k << ") " << kRawGroups << "\r\n";
        return {ProcessResult::Outcome::Exited, 0};
    }

    std::vector<Call> calls;
};

bool passwordsEmpty()
{
    // All three password fields must be empty. The window's closes and refusals are checked
    // against this.
    return OTPForm2->SenderPW1->text().isEmpty() && OTPForm2->ReceiverPW1->text().isEmpty()
        && OTPForm2->SharedPW1->text().isEmpty();
}

// Builds the swap pairs for DeriveSeed from pattern text. A blank pattern gives no pairs;
// otherwise the final semicolon is removed before parsing, so "7,8" and "7,8;" parse the same.
std::vector<SwapPair> pairsOf(const std::string& pattern)
{
    std::string text = pattern;
    if (IsBlankPattern(text))
        return {};
    RemoveFinalSemicolon(text);
    return ParseSwapPattern(text).pairs;
}

/// Whether every line is a header "OTP nnn" counting from first or a key line of four five-digit groups.
bool wellFormedPad(const std::string& text, int first, int pages)
{
    // Each page is six lines: one header and five key lines, so three pages need exactly 18 lines.
    const std::vector<std::string> lines = SplitLines(text);
    // The join comparison rejects text that SplitLines and JoinLines would not give back
    // unchanged, so stray line endings fail the check as well as wrong counts.
    if (lines.size() != static_cast<std::size_t>(6 * pages) || JoinLines(lines) != text)
        return false;
    for (int p = 0; p < pages; ++p) {
        // Sixteen bytes hold "OTP " plus any int and the terminator. "%.3d" pads to at least three
        // digits: page 5 gives "OTP 005", page 101 gives "OTP 101".
        char header[16];
        std::snprintf(header, sizeof header, "OTP %.3d", first + p);
        if (lines[static_cast<std::size_t>(6 * p)] != header)
            return false;
        for (int k = 1; k <= 5; ++k) {
            const std::string& key = lines[static_cast<std::size_t>(6 * p + k)];
            // Four groups of five digits and three blanks make 23 characters.
            if (key.size() != 23)
                return false;
            for (std::size_t i = 0; i < key.size(); ++i) {
                // The blanks sit at positions 5, 11 and 17, where i % 6 == 5. Every other position
                // must be a digit.
                const bool blank = i % 6 == 5;
                if (blank ? key[i] != ' ' : (key[i] < '0' || key[i] > '9'))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

class PadWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensLockedWithTheLayoutsValues()
    {
        // The fixture starts the program with the two known pads, so later reads of the pad files
        // can be compared with them.
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        TOTPForm2* w = OTPForm2;
        QCOMPARE(w->windowTitle(), QStringLiteral("OTP - Create Pad"));
        // The window has a fixed size, equal minimum and maximum, and neither a close button nor
        // minimise/maximise buttons.
        QCOMPARE(w->size(), QSize(263, 490));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(w->SendOTPRE1->geometry(), QRect(8, 20, 122, 249));
        QCOMPARE(w->ReceiveOTPRE1->geometry(), QRect(133, 20, 122, 249));
        QCOMPARE(w->SharedPW1->geometry(), QRect(11, 328, 241, 21));
        QCOMPARE(w->CreateNewOTP1->geometry(), QRect(47, 468, 106, 20));
        QCOMPARE(w->Panel1->text(), QStringLiteral("Creating pad - standby"));
        QVERIFY(w->Panel1->isHidden());
        for (QLineEdit* password : {w->SenderPW1, w->ReceiverPW1, w->SharedPW1})
            QCOMPARE(password->echoMode(), QLineEdit::Password);

        // These are the values the window starts with when no settings file exists.
        QCOMPARE(w->Quanity1->text(), QStringLiteral("100"));
        QCOMPARE(w->BeginNo1->text(), QStringLiteral("101"));
        QVERIFY(w->Sha512HashPW1->isChecked() && w->ScramblePW1->isChecked() && w->ClearScramble1->isChecked());
        QVERIFY(w->ScramblePattern1->text().isEmpty());
        QVERIFY(w->CheckBox1->isChecked());
        QVERIFY(w->CreateNewOTP1->isEnabled() && w->CancelOTP11->isEnabled());
        // While locked every input is disabled, the live send pad included. Only the create and
        // cancel buttons can be used. The class name in the failure message tells which widget was
        // enabled.
        for (QWidget* input : std::initializer_list<QWidget*>{w->SenderPW1, w->ReceiverPW1, w->SharedPW1, w->Quanity1,
                                                              w->BeginNo1, w->ScramblePattern1, w->Sha512HashPW1,
                                                              w->ScramblePW1, w->ClearScramble1, w->SendOTPRE1})
            QVERIFY2(!input->isEnabled(), qPrintable(input->metaObject()->className()));
        // The digest object belongs to the window, so it is deleted with it, and it carries the Id
        // property 30.
        QCOMPARE(w->DigestSha5121->property("Id").toInt(), 30);
        QCOMPARE(w->DigestSha5121->parent(), static_cast<QObject*>(w));

        // The page fields take up to three digits and nothing else, so empty and 0 can be typed.
        w->Quanity1->setEnabled(true);
        // The field is enabled by hand because it is disabled while locked. In "1x2-345" the
        // letter and the minus are dropped, and the fourth digit is refused by the three-digit
        // limit, which leaves "123".
        w->Quanity1->clear();
        QTest::keyClicks(w->Quanity1, QStringLiteral("1x2-345"));
        QCOMPARE(w->Quanity1->text(), QStringLiteral("123"));
        // The value goes back to "100" because stopping saves the current field values, and the
        // file below expects the defaults.
        w->Quanity1->setText(QStringLiteral("100"));

        // Stopping writes the settings. The file holds these six keys in this order, and no
        // password or pad text.
        program.stop();
        QCOMPARE(program.readFile("otp-encryption.ini"), std::string("[TApplication.OTPForm2]\n"
                                                                     "BeginNo1_Value=101\n"
                                                                     "Quanity1_Value=100\n"
                                                                     "ScramblePattern1_Text=\n"
                                                                     "ScramblePW1_Checked=1\n"
                                                                     "Sha512HashPW1_Checked=1\n"
                                                                     "ClearScramble1_Checked=1\n"));
        struct stat info {};
        QCOMPARE(::stat(program.path("otp-encryption.ini").c_str(), &info), 0);
        // Only the owner may read or write the settings file; the mask 07777 drops the file-type
        // bits before comparing.
        QCOMPARE(info.st_mode & 07777, 0600u);
    }

    void correspondentsGetCrossedPads_data()
    {
        QTest::addColumn<bool>("hashing");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("builtGenerator");
        QTest::newRow("hashing, no pattern") << true << QString() << false;
        // The pattern has a blank after a comma, a pair with both positions equal and a final
        // semicolon.
        QTest::newRow("hashing with a swap pattern") << true << QStringLiteral("1,128;5, 77;3,3;") << false;
        QTest::newRow("no hashing, pattern ignored") << false << QStringLiteral("2,9") << false;
        QTest::newRow("built generator") << true << QStringLiteral("4,100") << true;
    }
    void correspondentsGetCrossedPads()
    {
        QFETCH(bool, hashing);
        QFETCH(QString, pattern);
        QFETCH(bool, builtGenerator);
        // P carries bytes outside ASCII, so the typed text and the derived seed go beyond plain
        // ASCII.
        const std::string P = "p\xC3\xA4ssword one", R = "receiving two", Q = "what we share";

        std::vector<std::string> send, receive;
        // Each side runs in a fresh program with its own files. The first side sends with P and
        // receives with R, and the second side swaps them.
        for (const bool firstSide : {true, false}) {
            ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad, .withGenerator = builtGenerator});
            // The real generator is optional: without a built OTP/otp.exe the row is skipped, not
            // failed.
            if (builtGenerator && !program.exists("OTP/otp.exe"))
                QSKIP("the generator has not been built");
            if (!builtGenerator)
                installGenerator(program, kWritePages);
            QVERIFY(program.start());
            MsgBoxAnswerer answers;
            ErrorRecorder errors;
            // The shared password and pattern are the same on both sides; only the send and
            // receive passwords trade places.
            const Inputs inputs{firstSide ? P : R, firstSide ? R : P, Q, hashing, pattern.toStdString()};
            InPadWindow([&] { enterAndLock(inputs); });
            // The confirmation is the only box, and with no queued answer the creation goes ahead.
            // No error is recorded.
            QCOMPARE(answers.Texts(), std::vector<std::string>{kConfirmation});
            QVERIFY(errors.messages.empty());
            // A successful creation closes the pad window, shows the main window and empties the
            // passwords.
            QVERIFY(!OTPForm2->isVisible());
            QVERIFY(Form1->isVisible());
            QVERIFY(passwordsEmpty());

            send.push_back(program.readFile("OTP/sotpfile.txt"));
            receive.push_back(program.readFile("OTP/rotpfile.txt"));
            QVERIFY(wellFormedPad(send.back(), 101, 3));
            QVERIFY(wellFormedPad(receive.back(), 101, 3));
            // The pad window's live pad, the main window's views and the files must all hold the
            // same new text.
            QCOMPARE(OTPForm2->SendOTPRE1->Text(), send.back());
            QCOMPARE(Form1->DisplaySendOTPRE1->Text(), send.back());
            QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), receive.back());
            QVERIFY(Form1->DisplaySendOTPRE1->HoldsFileText() && Form1->DisplayReceiveOTPRE1->HoldsFileText());
            // Both pad files are readable and writable by their owner only.
            for (const char* pad : {"OTP/sotpfile.txt", "OTP/rotpfile.txt"}) {
                struct stat info {};
                QCOMPARE(::stat(program.path(pad).c_str(), &info), 0);
                QCOMPARE(info.st_mode & 07777, 0600u);
            }
            program.stop();
        }
        // The crossing: what one side sends with, the other receives with. The last check rules
        // out seeds that ignore which password is used.
        QCOMPARE(send[0], receive[1]);
        QCOMPARE(receive[0], send[1]);
        QVERIFY(send[0] != receive[0]);
    }

    void noSecretLeavesTheProcess()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        installGenerator(program, kWritePages);
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        const Inputs inputs{"alpha-secret", "bravo-secret", "charlie-secret", true, "7,8"};
        InPadWindow([&] { enterAndLock(inputs); });
        QCOMPARE(answers.Texts(), std::vector<std::string>{kConfirmation});
        program.stop();

        const std::string calls = program.readFile("calls.log");
        const std::string settings = program.readFile("otp-encryption.ini");
        // "-r-" is among the arguments, and the seed travels on standard input, as the next test
        // shows.
        QVERIFY(calls.find("\n-r-\n") != std::string::npos);
        // The send pad's exact argument tail: -n3 comes from the default quantity 3, and the
        // output goes to a ".raw" file beside the pad.
        QVERIFY(calls.find("\n-d100\n-s5\n-n3\n-r-\n" + program.path("OTP/sotpfile.txt.raw") + "\n")
                != std::string::npos);
        // The settings must exist, or searching them for secrets would prove nothing.
        QVERIFY(!settings.empty());
        const std::vector<SwapPair> pairs = pairsOf(inputs.pattern);
        // The seeds are derived as the program derives them, with hashing and the same swap pairs.
        // The search covers the passwords, both seeds, a plain SHA-512 hex of send plus shared,
        // and a 20-character piece of the send seed, so neither a whole secret nor a fragment may
        // appear.
        const SecretText sendSeed = DeriveSeed(inputs.send, inputs.shared, true, pairs);
        const SecretText receiveSeed = DeriveSeed(inputs.receive, inputs.shared, true, pairs);
        const SecretText sendHex = Sha512HexStr(inputs.send + inputs.shared);
        for (const std::string_view secret : {std::string_view(inputs.send), std::string_view(inputs.receive),
                                              std::string_view(inputs.shared), sendSeed.view(), receiveSeed.view(),
                                              sendHex.view(), sendSeed.view().substr(0, 20)}) {
            QVERIFY(calls.find(secret) == std::string::npos);
            QVERIFY(settings.find(secret) == std::string::npos);
        }
    }

    void generatorGetsItsSeedOnStandardInput()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        // The runner is created after start, so only the create action's runs are recorded, and no
        // script is installed.
        RecordingRunner runner;
        Inputs inputs;
        inputs.quantity = "25";
        inputs.pattern = "1,128;2,3";
        InPadWindow([&] { enterAndLock(inputs); });
        // One run per pad, first the send pad, then the receive pad.
        QCOMPARE(runner.calls.size(), size_t(2));
        const std::vector<SwapPair> pairs = pairsOf(inputs.pattern);
        const SecretText seeds[] = {DeriveSeed(inputs.send, inputs.shared, true, pairs),
                                    DeriveSeed(inputs.receive, inputs.shared, true, pairs)};
        const char* files[] = {"OTP/sotpfile.txt", "OTP/rotpfile.txt"};
        for (std::size_t i = 0; i < 2; ++i) {
            QCOMPARE(runner.calls[i].program, program.path("OTP/otp.exe"));
            QCOMPARE(runner.calls[i].arguments,
                     (std::vector<std::string>{"-d100", "-s5", "-n25", "-r-", program.path(files[i]) + ".raw"}));
            // Each seed arrives on standard input with one newline added, and the arguments never
            // carry it.
            QCOMPARE(runner.calls[i].input, std::string(seeds[i].view()) + "\n");
        }
        std::string pages;
        // Pages 101 to 125 make 25 pages. std::to_string needs no zero padding here because every
        // page number has three digits. Each raw line becomes a header and five lines of four
        // groups.
        for (int page = 101; page < 126; ++page)
            pages += "OTP " + std::to_string(page) + "\r\n" + kRawGroupsKeyLines;
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), pages);
        // Both runs wrote identical raw lines, so both pads hold the same text.
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), pages);
        QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), pages);
        // 25 pages of six lines each give 150 lines.
        QCOMPARE(OTPForm2->SendOTPRE1->LineCount(), 150);
    }

    void failedCreationKeepsOldPadsAndTheWindowOpen_data()
    {
        QTest::addColumn<QString>("generator");  // script body; empty: no generator at all
        QTest::addColumn<bool>("sendMade");
        QTest::addColumn<QString>("reported");  // part of the message box's text
        // With an empty script body no generator is installed, so the program cannot start one.
        QTest::newRow("generator missing") << QString() << false << QStringLiteral("could not be started");
        QTest::newRow("writes nothing") << QStringLiteral("cat > /dev/null\n") << false
                                        << QStringLiteral("left no new output");
        QTest::newRow("writes an empty output") << QStringLiteral(": > \"$5\"\n") << false
                                                << QStringLiteral("left no new output");
        // Output that is not the asked pages never replaces a pad.
        const QString pages = QString::fromStdString(kWritePages);
        // Reports for the send pad begin with this phrase, and reports where the send pad failed
        // end with both pads keeping their old pages.
        const QString sendNotCreated = QStringLiteral("The send pad was not created: ");
        const QString notDigits = QStringLiteral(" of the pad generator's output is not 100 digits in groups of 5. "
                                                 "Both pads keep their old pages.");
        QTest::newRow("writes words") << QStringLiteral("printf 'hello\\r\\nworld\\r\\n' > \"$5\"\n") << false
                                      << sendNotCreated + QStringLiteral("the pad generator gave 2 lines where 3 were "
                                                                         "asked. Both pads keep their old pages.");
        // `set --` replaces the third argument with -n2 before the page script reads the count
        // from $3, so two pages come back where three were asked.
        QTest::newRow("writes too few lines")
            << QStringLiteral("set -- \"$1\" \"$2\" -n2 \"$4\" \"$5\"\n") + pages << false
            << sendNotCreated + QStringLiteral("the pad generator gave 2 lines where 3 were asked. Both pads keep "
                                               "their old pages.");
        // The sed removes the last group and its blank from every line, so the very first line is
        // already short.
        QTest::newRow("writes short lines") << pages + QStringLiteral("sed -i 's/ [0-9]*\\r$/\\r/' \"$5\"\n") << false
                                            << sendNotCreated + QStringLiteral("line 1") + notDigits;
        QTest::newRow("writes a letter") << pages + QStringLiteral("sed -i '2s/[0-9]/x/7' \"$5\"\n") << false
                                         << sendNotCreated + QStringLiteral("line 2") + notDigits;
        // The case matches only the receive pad's raw file, so the send pad is made normally and
        // is kept, and only the receive pad keeps its old pages.
        QTest::newRow("writes words for the receive pad only")
            << QStringLiteral("case \"$5\" in *rotpfile.txt.raw) echo hello > \"$5\"; exit 0;; esac\n") + pages << true
            << QStringLiteral("The receive pad was not created: the pad generator gave 1 line where 3 were asked. "
                              "The new send pad is in place; the receive pad keeps its old pages.");
        QTest::newRow("fails for the receive pad only")
            << QStringLiteral("case \"$5\" in *rotpfile.txt.raw) exit 1;; esac\n") + QString::fromStdString(kWritePages)
            << true << QStringLiteral("receive pad was not created: the pad generator failed with exit status 1");
        // The pages are complete, but the nonzero exit status alone refuses the output.
        QTest::newRow("writes, then reports an error")
            << QString::fromStdString(kWritePages) + QStringLiteral("exit 3\n") << false
            << QStringLiteral("exit status 3");
        // The shell kills itself, so the generator ends by a signal, not by an exit status.
        QTest::newRow("killed") << QStringLiteral("kill -9 $$\n") << false << QStringLiteral("ended by signal 9");
        // The text the generator wrote to its error output is shown in parentheses after the exit
        // status.
        QTest::newRow("gives its reason")
            << QStringLiteral("echo 'otp.exe: cannot write: No space left on device' >&2\nexit 1\n") << false
            << QStringLiteral("failed with exit status 1 (otp.exe: cannot write: No space left on device). Both");
        // Far more than a pipe holds: the program reads it all while it waits, and shows the first line.
        QTest::newRow("floods its error output")
            << QStringLiteral("echo 'otp.exe: the reason' >&2\nhead -c 3000000 /dev/zero >&2\nexit 1\n") << false
            << QStringLiteral("failed with exit status 1 (otp.exe: the reason).");
    }
    // Every row expects two boxes, the confirmation and then the report, and no recorded error.
    void failedCreationKeepsOldPadsAndTheWindowOpen()
    {
        QFETCH(QString, generator);
        QFETCH(bool, sendMade);
        QFETCH(QString, reported);
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        if (!generator.isEmpty())
            installGenerator(program, generator.toStdString());
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        ErrorRecorder errors;
        InPadWindow([&] {
            enterAndLock(Inputs());
            QCOMPARE(answers.shown.size(), size_t(2));
            QCOMPARE(answers.shown[0].text, std::string(kConfirmation));
            QVERIFY2(answers.shown[1].text.find(reported.toStdString()) != std::string::npos,
                     answers.shown[1].text.c_str());
            QCOMPARE(answers.shown[1].mode, 1);
            QVERIFY(errors.messages.empty());

            // After a failure the window stays open, enabled, locked and without its standby
            // panel. The passwords are still emptied.
            QVERIFY(OTPForm2->isVisible());
            QVERIFY(OTPForm2->isEnabled());
            QVERIFY(OTPForm2->Panel1->isHidden());
            QVERIFY(OTPForm2->CheckBox1->isChecked());
            QVERIFY(!Form1->isVisible());
            QVERIFY(passwordsEmpty());
            // The receive pad keeps its old text and still counts as the file's text.
            QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), kReceivePad);
            QVERIFY(OTPForm2->ReceiveOTPRE1->HoldsFileText());
            // Only the rows where the receive pad failed leave a new send pad. It is shown and
            // written, and it matches the file.
            if (sendMade) {
                QVERIFY(wellFormedPad(OTPForm2->SendOTPRE1->Text(), 101, 3));
                QCOMPARE(program.readFile("OTP/sotpfile.txt"), OTPForm2->SendOTPRE1->Text());
                QVERIFY(OTPForm2->SendOTPRE1->HoldsFileText());
            } else {
                QCOMPARE(OTPForm2->SendOTPRE1->Text(), kSendPad);
            }
            // Cancel closes the pad window, and the main window's views are checked after that.
            OTPForm2->CancelOTP11->click();
        });
        QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), kReceivePad);
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), sendMade ? program.readFile("OTP/sotpfile.txt") : kSendPad);
        // The main window's close puts the old receive pad back, whatever the generator left in its file.
        QVERIFY(Form1->close());
        // The old receive pad is back in its file after the close, whatever the generator wrote.
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), kReceivePad);
        if (!sendMade)
            QCOMPARE(program.readFile("OTP/sotpfile.txt"), kSendPad);
    }

    void aSaveFailingAfterItsPagesAreCompleteKeepsTheNewPad()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        ErrorRecorder errors;
        // The runner writes the raw pages, so the failure comes only from the file-step hook.
        RecordingRunner runner;
        const std::string sendPath = program.path("OTP/sotpfile.txt");
        // The disk fails at the first wipe pass of the old send pad, after the new pages were complete beside it.
        bool failed = false;
        // The flag makes the hook throw only once: at the first "open" of the send pad file. Later
        // steps, and steps on other paths, pass.
        SetFileStepHook([&](const char* step, const std::string& path) {
            if (!failed && std::string(step) == "open" && path == sendPath) {
                failed = true;
                throw EInOutError("Cannot write file \"" + path + "\": Input/output error");
            }
        });
        std::string livePages;
        InPadWindow([&] {
            enterAndLock(Inputs());
            QVERIFY(failed);
            // The failure is recorded as one error, not as a box. It mentions the next start and
            // says the receive pad was not made.
            QCOMPARE(errors.messages.size(), size_t(1));
            QVERIFY2(errors.messages[0].find("next start") != std::string::npos, errors.messages[0].c_str());
            QVERIFY2(errors.messages[0].ends_with(
                         " The new send pad is in place; the receive pad was not made and keeps its old pages."),
                     errors.messages[0].c_str());
            // The new send pad is what the file will hold: the live pad shows it; the receive pad was not made.
            livePages = OTPForm2->SendOTPRE1->Text();
            // Three pages give 18 lines. Only one generator run happened, because the receive pad
            // was never started.
            QVERIFY(livePages != kSendPad);
            QCOMPARE(OTPForm2->SendOTPRE1->LineCount(), 18);
            QVERIFY(OTPForm2->SendOTPRE1->HoldsFileText());
            QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), kReceivePad);
            QCOMPARE(runner.calls.size(), size_t(1));
        });
        // The empty hook is installed before stopping, so the saves at shutdown are not interfered
        // with.
        SetFileStepHook({});
        program.stop();
        // After recovery the send file holds exactly the pages the live pad showed, and the
        // receive file was never touched.
        RecoverPadFile(sendPath);
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), livePages);
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), kReceivePad);
    }

    void unreadableOutputIsShownAsAnError_data()
    {
        QTest::addColumn<bool>("receivePad");  // the receive pad's output is unreadable; the send pad is made
        QTest::newRow("send pad") << false;
        QTest::newRow("receive pad") << true;
    }
    void unreadableOutputIsShownAsAnError()
    {
        QFETCH(bool, receivePad);
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        // mkdir makes the expected output path a directory and the script exits with 0, so the run
        // itself succeeds and only reading the output fails.
        const std::string failReceive = "case \"$5\" in *rotpfile.txt.raw) mkdir \"$5\"; exit 0;; esac\n";
        // In the send row every call makes its output a directory, and in the receive row only the
        // receive pad's call does.
        installGenerator(program, receivePad ? failReceive + kWritePages : std::string("mkdir \"$5\"\n"));
        // The recorder is in place before start, so nothing reported during start-up is lost.
        ErrorRecorder errors;
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        InPadWindow([&] {
            enterAndLock(Inputs());
            // An unreadable output is recorded as an error, not shown as a second box, and the
            // error names the raw file of the pad that failed.
            QCOMPARE(answers.Texts(), std::vector<std::string>{kConfirmation});
            QCOMPARE(errors.messages.size(), size_t(1));
            QVERIFY2(errors.messages.back().find(receivePad ? "rotpfile.txt.raw" : "sotpfile.txt.raw")
                         != std::string::npos,
                     errors.messages.back().c_str());
            // A failure on the receive pad says that the send pad is new already.
            const bool sendPadNew =
                errors.messages.back().ends_with("The new send pad is in place; the receive pad keeps its old pages.");
            // Exactly one of the two endings fits: the send row ends with both pads keeping their
            // old pages, and the receive row says the new send pad is in place.
            QVERIFY2(sendPadNew == receivePad, errors.messages.back().c_str());
            const bool bothOld = errors.messages.back().ends_with(" Both pads keep their old pages.");
            QVERIFY2(bothOld != receivePad, errors.messages.back().c_str());
            QVERIFY(OTPForm2->isVisible() && OTPForm2->isEnabled() && passwordsEmpty());
            if (receivePad)
                QVERIFY(wellFormedPad(OTPForm2->SendOTPRE1->Text(), 101, 3));
            else
                QCOMPARE(OTPForm2->SendOTPRE1->Text(), kSendPad);
            QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), kReceivePad);
        });
        // The send file holds the new pad only in the receive row, and the receive file always
        // keeps its old pad.
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), receivePad ? OTPForm2->SendOTPRE1->Text() : kSendPad);
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), kReceivePad);
    }

    void checksRefuseInOrder_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("send");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("patternAfter");
        // Five characters, the shortest send password that passes the length check.
        const QString ok = QStringLiteral("abcde");
        // The rows show the order of the checks. With a count of 0 or empty, a short password is
        // not reported. A short password is reported before the bad pattern "0,5". Only with both
        // of those right does the pattern get its own messages.
        QTest::newRow("empty page count") << QString() << QStringLiteral("abc") << QString()
                                          << QStringLiteral("C*Invalid OTP quanity.") << QString();
        QTest::newRow("page count 0") << QStringLiteral("0") << ok << QString() << QStringLiteral("C*Invalid OTP quanity.")
                                      << QString();
        QTest::newRow("send password of 4") << QStringLiteral("5") << QStringLiteral("abcd") << QStringLiteral("0,5")
                                            << QStringLiteral("C*Invalid password lengths (< 5)")
                                            << QStringLiteral("0,5");
        // After a pattern check the field shows "0,5" without its final semicolon. "1,2 " is kept
        // as typed because its refusal leaves it unchanged.
        QTest::newRow("position 0") << QStringLiteral("5") << ok << QStringLiteral("0,5;")
                                    << QString::fromLatin1(SwapPositionMessage) << QStringLiteral("0,5");
        QTest::newRow("blank after a position") << QStringLiteral("5") << ok << QStringLiteral("1,2 ")
                                                << QString::fromLatin1(SwapSyntaxMessage) << QStringLiteral("1,2 ");
    }
    void checksRefuseInOrder()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, send);
        QFETCH(QString, pattern);
        QFETCH(QString, message);
        QFETCH(QString, patternAfter);
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        InPadWindow([&] {
            Inputs inputs;
            inputs.quantity = quantity.toStdString();
            inputs.send = send.toStdString();
            inputs.pattern = pattern.toStdString();
            enterAndLock(inputs);
            // A refusal shows one box with its message, and no confirmation follows.
            QCOMPARE(answers.Texts(), std::vector<std::string>{message.toStdString()});
            QCOMPARE(answers.shown[0].mode, 1);
            // Locked and open; every field as it was, the passwords included, for correction after unlocking.
            QVERIFY(OTPForm2->isVisible());
            QVERIFY(OTPForm2->CheckBox1->isChecked() && !OTPForm2->SenderPW1->isEnabled());
            QCOMPARE(OTPForm2->SenderPW1->text(), send);
            QCOMPARE(OTPForm2->SharedPW1->text(), QStringLiteral("shared-password"));
            QCOMPARE(OTPForm2->ScramblePattern1->text(), patternAfter);
            // The shared-field click is used up by the refusal, which is why correcting one field
            // and relocking starts nothing.
            QVERIFY(!OTPForm2->SharedPWClicked);
        });
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), kSendPad);
    }

    void refusedCheckNeedsANewClickIntoTheSharedField()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        InPadWindow([&] {
            Inputs inputs;
            inputs.send = "abcd";
            enterAndLock(inputs);
            QCOMPARE(answers.Texts(), std::vector<std::string>{"C*Invalid password lengths (< 5)"});

            // Correct only the send password: the lock starts nothing.
            OTPForm2->CheckBox1->click();
            // Typing into the send field gives that field a click, not the shared one, so the
            // relock stays silent.
            type(OTPForm2->SenderPW1, "e");
            OTPForm2->CheckBox1->click();
            QCOMPARE(answers.shown.size(), size_t(1));
            QVERIFY(OTPForm2->isVisible());

            // Three two-byte characters pass the length check; "No" closes without a pad.
            OTPForm2->CheckBox1->click();
            // The three characters take six bytes. Unticking Clear keeps the pattern when the
            // window closes. This relock is also silent because the shared field had no new click.
            OTPForm2->SenderPW1->clear();
            type(OTPForm2->SenderPW1, "\xC3\xA4\xC3\xB6\xC3\xBC");
            OTPForm2->ClearScramble1->click();
            type(OTPForm2->ScramblePattern1, "3,4");
            OTPForm2->CheckBox1->click();
            QCOMPARE(answers.shown.size(), size_t(1));
            // The queued answer 2 is taken as "No" to the confirmation.
            answers.Queue(2);
            // The create button starts the action directly, without the shared-field click the
            // lock needs.
            OTPForm2->CreateNewOTP1->click();
            QCOMPARE(answers.shown.size(), size_t(2));
            QCOMPARE(answers.shown[1].text, std::string(kConfirmation));
        });
        QVERIFY(!OTPForm2->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(passwordsEmpty());
        QCOMPARE(OTPForm2->ScramblePattern1->text(), QStringLiteral("3,4"));  // "Clear" was unticked
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), kSendPad);
        QCOMPARE(OTPForm2->SendOTPRE1->Text(), kSendPad);
    }

    void noWithClearTickedEmptiesThePattern()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        // The answer is queued before the window opens, so the only box, the confirmation, gets
        // "No".
        answers.Queue(2);
        InPadWindow([&] {
            Inputs inputs;
            inputs.pattern = "1,2";
            enterAndLock(inputs);
        });
        QCOMPARE(answers.Texts(), std::vector<std::string>{kConfirmation});
        QVERIFY(!OTPForm2->isVisible() && Form1->isVisible());
        QVERIFY(passwordsEmpty());
        // With Clear ticked, "No" empties the pattern and leaves the lock ticked.
        QVERIFY(OTPForm2->ScramblePattern1->text().isEmpty());
        QVERIFY(OTPForm2->CheckBox1->isChecked());
    }

    void cancelWhileUnlockedKeepsTheInputsEnabled()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        InPadWindow([&] {
            OTPForm2->CheckBox1->click();
            type(OTPForm2->SenderPW1, "typed-secret");
            // The live pad is edited while it is unlocked and enabled.
            OTPForm2->SendOTPRE1->SetText("OTP 555\r\nedited\r\n");
            OTPForm2->CancelOTP11->click();
        });
        // Cancel while unlocked shows no box and empties the passwords, and the lock box shows
        // ticked again.
        QVERIFY(answers.shown.empty());
        QVERIFY(Form1->isVisible());
        QVERIFY(passwordsEmpty());
        QVERIFY(OTPForm2->CheckBox1->isChecked());
        // An edit in the unlocked live pad reaches the main window's view at the close.
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), std::string("OTP 555\r\nedited\r\n"));

        InPadWindow([&] {
            // On reopening, the inputs are still enabled although the lock box is ticked, and the
            // create button stays disabled.
            QVERIFY(OTPForm2->SenderPW1->isEnabled() && OTPForm2->SendOTPRE1->isEnabled());
            QVERIFY(!OTPForm2->CreateNewOTP1->isEnabled());
            // Unticking from here unlocks as usual.
            OTPForm2->CheckBox1->click();
            // One click unticks the box and leaves the inputs enabled, and create stays disabled.
            QVERIFY(!OTPForm2->CheckBox1->isChecked() && OTPForm2->SenderPW1->isEnabled());
            QVERIFY(!OTPForm2->CreateNewOTP1->isEnabled());
        });
    }

    void livePadsKeepTheirPlaceAcrossLockAndUnlock()
    {
        // A pad long enough that the live view can scroll far from the top.
        ProgramFixture program({.sendPad = MakePad(1, 999, 11), .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        InPadWindow([&] {
            TPadMemo* live = OTPForm2->SendOTPRE1;
            const auto place = [live] {
                return QStringLiteral("scroll %1, caret %2")
                    .arg(live->verticalScrollBar()->value())
                    .arg(live->textCursor().position());
            };
            OTPForm2->CheckBox1->click();
            // The caret is set first and the scroll bar second, so the scroll value set by hand
            // wins. processEvents lets the view settle before its place is read.
            live->SetSelStart(12801);
            live->verticalScrollBar()->setValue(585);
            QCoreApplication::processEvents();
            const QString scrolled = place();
            // The prefix check only confirms that the bar moved to a value beginning with 5. After
            // that, lock and unlock must keep the exact scroll and caret.
            QVERIFY2(scrolled.startsWith(QStringLiteral("scroll 5")), qPrintable(scrolled));
            OTPForm2->CheckBox1->click();  // lock
            QCoreApplication::processEvents();
            QCOMPARE(place(), scrolled);
            OTPForm2->CheckBox1->click();  // unlock
            QCoreApplication::processEvents();
            QCOMPARE(place(), scrolled);
            // This relock had no click into the shared field, so it starts nothing, and no box
            // appears.
            OTPForm2->CheckBox1->click();
        });
        QVERIFY(answers.shown.empty());
    }

    void patternFieldFollowsHashingOnlyAtUnlock()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        InPadWindow([&] {
            OTPForm2->CheckBox1->click();
            QVERIFY(OTPForm2->ScramblePattern1->isEnabled());
            // Unticking hashing while unlocked leaves the pattern field enabled until the lock.
            OTPForm2->Sha512HashPW1->click();
            OTPForm2->CheckBox1->click();  // lock: no click into the shared field, so nothing starts
            QVERIFY(!OTPForm2->ScramblePattern1->isEnabled());
            OTPForm2->CheckBox1->click();  // unlock with hashing unticked
            QVERIFY(!OTPForm2->ScramblePattern1->isEnabled());
            // Ticking hashing again while unlocked does not enable the field; only the next unlock
            // looks at hashing again.
            OTPForm2->Sha512HashPW1->click();
            QVERIFY(!OTPForm2->ScramblePattern1->isEnabled());
            OTPForm2->CheckBox1->click();
            OTPForm2->CheckBox1->click();
            QVERIFY(OTPForm2->ScramblePattern1->isEnabled());
        });
        QVERIFY(answers.shown.empty());
    }

    void anyOtherCloseEmptiesThePasswords()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        InPadWindow([&] {
            OTPForm2->CheckBox1->click();
            type(OTPForm2->SenderPW1, "typed-secret");
            type(OTPForm2->SharedPW1, "typed-shared");
            // Escape closes the window like any other close. It empties the passwords but leaves
            // the inputs unlocked.
            QTest::keyClick(OTPForm2, Qt::Key_Escape);
        });
        QVERIFY(!OTPForm2->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(passwordsEmpty());

        // Still unlocked from before: the close left the inputs as they were, only the passwords are gone.
        InPadWindow([&] {
            QVERIFY(!OTPForm2->CheckBox1->isChecked());
            type(OTPForm2->ReceiverPW1, "typed-secret");
            // A plain close() behaves the same and shows no box.
            OTPForm2->close();
        });
        QVERIFY(Form1->isVisible());
        QVERIFY(passwordsEmpty());
        QVERIFY(answers.shown.empty());
    }

    void settingsPersistBetweenRuns()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        InPadWindow([&] {
            OTPForm2->CheckBox1->click();
            // Both boxes are unticked, so the saved file shows 0 for them.
            OTPForm2->ClearScramble1->click();
            OTPForm2->ScramblePW1->click();
            OTPForm2->Quanity1->clear();
            type(OTPForm2->Quanity1, "7");
            OTPForm2->BeginNo1->clear();
            // "005" is saved as the number 5.
            type(OTPForm2->BeginNo1, "005");
            // The leading blank and the final semicolon are stored as typed.
            type(OTPForm2->ScramblePattern1, " 3,4;");
            // The shared password is typed but must never reach the settings.
            type(OTPForm2->SharedPW1, "never-stored");
            OTPForm2->CancelOTP11->click();
        });
        program.stop();
        QCOMPARE(program.readFile("otp-encryption.ini"), std::string("[TApplication.OTPForm2]\n"
                                                                     "BeginNo1_Value=5\n"
                                                                     "Quanity1_Value=7\n"
                                                                     "ScramblePattern1_Text= 3,4;\n"
                                                                     "ScramblePW1_Checked=0\n"
                                                                     "Sha512HashPW1_Checked=1\n"
                                                                     "ClearScramble1_Checked=0\n"));

        QVERIFY(program.start());
        QCOMPARE(OTPForm2->BeginNo1->text(), QStringLiteral("5"));
        QCOMPARE(OTPForm2->Quanity1->text(), QStringLiteral("7"));
        // On loading, the leading blank is gone: " 3,4;" comes back as "3,4;".
        QCOMPARE(OTPForm2->ScramblePattern1->text(), QStringLiteral("3,4;"));
        QVERIFY(!OTPForm2->ScramblePW1->isChecked());
        QVERIFY(OTPForm2->Sha512HashPW1->isChecked());
        QVERIFY(!OTPForm2->ClearScramble1->isChecked());
        program.stop();
        // The second stop rewrites the settings, and the shared password is still absent.
        QVERIFY(program.readFile("otp-encryption.ini").find("never-stored") == std::string::npos);
    }

    void patternFieldTakesNoLineBreak()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        QVERIFY(program.start());
        InPadWindow([&] {
            OTPForm2->CheckBox1->click();
            OTPForm2->ClearScramble1->click();
            QLineEdit* field = OTPForm2->ScramblePattern1;
            type(field, "9,8;");
            field->setCursorPosition(0);
            // The clipboard text holds a line break and looks like a settings key.
            QApplication::clipboard()->setText(QStringLiteral("1,2\nSha512HashPW1_Checked=0;\r\n"));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            // The line breaks are dropped, and the paste goes in at position 0, before "9,8;". The
            // cursor ends after the pasted text: "1,2" is 3 characters and
            // "Sha512HashPW1_Checked=0;" is 24, so 27.
            QCOMPARE(field->text(), QStringLiteral("1,2Sha512HashPW1_Checked=0;9,8;"));
            QCOMPARE(field->cursorPosition(), 27);
            OTPForm2->CancelOTP11->click();
        });
        program.stop();
        // The pasted text stays inside the pattern value on one line, so Sha512HashPW1_Checked is
        // still saved as 1.
        QCOMPARE(program.readFile("otp-encryption.ini"), std::string("[TApplication.OTPForm2]\n"
                                                                     "BeginNo1_Value=101\n"
                                                                     "Quanity1_Value=100\n"
                                                                     "ScramblePattern1_Text=1,2Sha512HashPW1_Checked=0;9,8;\n"
                                                                     "ScramblePW1_Checked=1\n"
                                                                     "Sha512HashPW1_Checked=1\n"
                                                                     "ClearScramble1_Checked=0\n"));

        // A line break stored by hand does not reach the field either.
        program.writeFile("otp-encryption.ini", "[TApplication.OTPForm2]\r\n"
                                                "ScramblePattern1_Text=1,2\r3,4\r\n"
                                                "ClearScramble1_Checked=0\r\n");
        // The lone CR inside the stored value is dropped, giving "1,23,4". Hashing has no key in
        // this file, so it stays ticked.
        QVERIFY(program.start());
        QCOMPARE(OTPForm2->ScramblePattern1->text(), QStringLiteral("1,23,4"));
        QVERIFY(OTPForm2->Sha512HashPW1->isChecked());
        program.stop();
    }

    void unreadableSettingsLeaveTheirControls()
    {
        ProgramFixture program({.sendPad = kSendPad, .receivePad = kReceivePad});
        // 1000 has four digits and "abc" none; the two checkbox keys hold "0" and "yes".
        program.writeFile("otp-encryption.ini", "[TApplication.OTPForm2]\r\n"
                                                "BeginNo1_Value=1000\r\n"
                                                "Quanity1_Value=abc\r\n"
                                                "Sha512HashPW1_Checked=0\r\n"
                                                "ClearScramble1_Checked=yes\r\n");
        ErrorRecorder errors;
        QVERIFY(program.start());
        // Values the fields cannot take leave the values they start with, 101 and 100.
        QCOMPARE(OTPForm2->BeginNo1->text(), QStringLiteral("101"));
        QCOMPARE(OTPForm2->Quanity1->text(), QStringLiteral("100"));
        // "0" unticks hashing. "yes" is not taken as ticked, and ScramblePW1, which has no key
        // here, keeps its tick.
        QVERIFY(!OTPForm2->Sha512HashPW1->isChecked());
        QVERIFY(!OTPForm2->ClearScramble1->isChecked());
        QVERIFY(OTPForm2->ScramblePW1->isChecked());
        // Reading these values reports no error.
        QVERIFY(errors.messages.empty());
        program.stop();

        // A settings file that cannot be written is passed over in silence.
        ::unlink(program.path("otp-encryption.ini").c_str());
        ::mkdir(program.path("otp-encryption.ini").c_str(), 0700);
        // A directory in place of the settings file makes the save fail, yet neither start nor
        // stop records an error.
        QVERIFY(program.start());
        program.stop();
        QVERIFY(errors.messages.empty());
    }
};

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PadWindowTest)
#include "pad_window_test.moc"
