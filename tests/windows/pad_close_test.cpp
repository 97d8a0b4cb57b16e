// The close through the real windows when a pad cannot be saved: a save that failed after its commit leaves a
// text that the next close and the next start take whatever the user made of the pad, and a close that cannot
// save ends the program when nothing would be lost, and stays open while a pad would lose text.
#include "ErrorRecorder.h"
#include "GradientButton.h"
#include "Memo.h"
#include "MsgBoxAnswerer.h"
#include "PadFile.h"
#include "PadMemo.h"
#include "PadText.h"
#include "ProgramFixture.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSend = "OTP/sotpfile.txt";
constexpr const char* kReceive = "OTP/rotpfile.txt";

/// Edits live pads in the unlocked pad window as the user would, and leaves it by "Cancel": the pad views then
/// hold the edits.
void editLivePads(const std::function<void()>& edits)
{
    InPadWindow([&] {
        OTPForm2->CheckBox1->click();  // unlock
        edits();
        OTPForm2->CancelOTP11->click();
    });
}

/// A disk error: the file layer's first step of the given name on the given path fails.
class FailStepOnce {
public:
    FailStepOnce(std::string step, std::string path)
    {
        SetFileStepHook([this, step, path](const char* stepName, const std::string& stepPath) {
            if (!failed && stepName == step && stepPath == path) {
                failed = true;
                throw EInOutError("Cannot open file \"" + stepPath + "\": Input/output error");
            }
        });
    }
    ~FailStepOnce() { SetFileStepHook({}); }
    bool failed = false;
};

/// A cause that lasts: every new text of a pad fails as it would on a full disk (its first write) or in a
/// read-only pad folder (its creation, which then never happened).
enum class Cause { FullDisk, ReadOnlyFolder, FolderInTheDoneFilesPlace };

class LastingCause {
public:
    LastingCause(Cause cause, const ProgramFixture& program)
        : m_cause(cause)
        , m_folder(program.path(std::string(kSend) + ".done"))
    {
        if (cause == Cause::FolderInTheDoneFilesPlace) {
            // A real obstacle: the new text cannot take the done file's name, whoever runs the program.
            QVERIFY(QDir().mkpath(QString::fromStdString(m_folder)));
            return;
        }
        SetFileStepHook([this](const char* step, const std::string& path) {
            if (!path.ends_with(".part"))
                return;
            const std::string_view name = step;
            if (m_cause == Cause::ReadOnlyFolder && name == "open") {
                ::unlink(path.c_str());  // never created: the save's clean-up finds nothing
                throw EInOutError("Cannot open file \"" + path + "\": " + std::strerror(EACCES));
            }
            if (m_cause == Cause::FullDisk && name == "chmod")
                m_armed = true;  // the new text's first write; the clean-up's wipe overwrites blocks it has
            else if (m_cause == Cause::FullDisk && name == "write" && m_armed) {
                m_armed = false;
                throw EInOutError("Cannot write file \"" + path + "\": " + std::strerror(ENOSPC));
            }
        });
    }
    ~LastingCause() { end(); }
    void end()
    {
        SetFileStepHook({});
        if (m_cause == Cause::FolderInTheDoneFilesPlace)
            QDir().rmdir(QString::fromStdString(m_folder));
    }
    const char* reason() const
    {
        return m_cause == Cause::FullDisk ? "No space left on device"
            : m_cause == Cause::ReadOnlyFolder ? "Permission denied"
                                               : "Is a directory";
    }

private:
    Cause m_cause;
    std::string m_folder;
    bool m_armed = false;
};

} // namespace

class PadCloseTest : public QObject {
    Q_OBJECT
private slots:
    void anEditedPadSurvivesASaveThatFailsAfterItsCommit_data()
    {
        const std::string pad = MakePad(101, 3, 7);
        QTest::addColumn<QByteArray>("edited");
        QTest::addColumn<bool>("otherPadEdited");
        const std::string firstPage = PadPages(pad, 0, 1);
        const struct {
            const char* name;
            std::string text;
        } edits[] = {
            {"an empty line", firstPage + "\r\n" + PadPages(pad, 1, 2)},
            {"a letter in a key line", std::string(pad).replace(pad.find("\r\n") + 2 + 4, 1, "O")},
            {"a short header", std::string(pad).replace(0, 7, "OTP 7")},
            {"an emptied pad", ""},
        };
        for (const auto& edit : edits) {
            QTest::addRow("%s, the close ends", edit.name) << QByteArray::fromStdString(edit.text) << false;
            QTest::addRow("%s, the close stays for the other pad", edit.name)
                << QByteArray::fromStdString(edit.text) << true;
        }
    }
    void anEditedPadSurvivesASaveThatFailsAfterItsCommit()
    {
        QFETCH(QByteArray, edited);
        QFETCH(bool, otherPadEdited);
        const std::string receivePad = MakePad(101, 3, 7);
        const std::string sendPad = MakePad(201, 3, 8);
        const std::string editedReceive = edited.toStdString();
        const std::string editedSend = otherPadEdited ? PadPages(sendPad, 1, 2) : sendPad;
        ProgramFixture program({.sendPad = sendPad, .receivePad = receivePad});
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        ErrorRecorder errors;
        editLivePads([&] {
            OTPForm2->ReceiveOTPRE1->SetText(editedReceive);
            if (otherPadEdited)
                OTPForm2->SendOTPRE1->SetText(editedSend);
        });
        QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), editedReceive);
        QSignalSpy closed(Form1, &TForm1::Closed);
        {
            // The disk fails at the first wipe pass of the receive pad, after its new text was complete beside it;
            // the send pad is not reached.
            FailStepOnce fault("open", program.path(kReceive));
            Form1->CloseEB1->click();
            QVERIFY(fault.failed);
        }
        QCOMPARE(errors.messages.size(), size_t(1));
        QVERIFY2(errors.messages[0].find("next start") != std::string::npos, errors.messages[0].c_str());
        QCOMPARE(program.readFile(std::string(kReceive) + ".done"), editedReceive);
        if (otherPadEdited) {
            // The send pad's edit is nowhere on disk yet: the window stays, and the next close finishes both.
            QVERIFY(Form1->isVisible());
            QVERIFY(Form1->Panel1->isVisible());
            QVERIFY(closed.isEmpty());
            Form1->CloseEB1->click();
            QCOMPARE(errors.messages.size(), size_t(1));
            QCOMPARE(program.readFile(kReceive), editedReceive);
            QVERIFY(!program.exists(std::string(kReceive) + ".done"));
        }
        QCOMPARE(closed.size(), 1);
        program.stop();
        QCOMPARE(program.readFile(kSend), editedSend);

        // The next start takes the edits as they are, and so does its close.
        QVERIFY(program.start());
        QCOMPARE(errors.messages.size(), size_t(1));
        QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), editedReceive);
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), editedReceive);
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), editedSend);
        QVERIFY(Form1->close());
        QCOMPARE(errors.messages.size(), size_t(1));
        program.stop();
        QCOMPARE(program.readFile(kReceive), editedReceive);
        QCOMPARE(program.readFile(kSend), editedSend);
        for (const char* pad : {kSend, kReceive}) {
            for (const std::string& beside : {PadPartPath(program.path(pad)), PadDonePath(program.path(pad))})
                QVERIFY2(!fs::exists(beside), beside.c_str());
        }
    }

    void aCloseThatCannotSaveEndsOnlyWhenNothingIsLost_data()
    {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("ends");
        const struct {
            const char* name;
            Cause cause;
        } causes[] = {
            {"full disk", Cause::FullDisk},
            {"read-only pad folder", Cause::ReadOnlyFolder},
            {"folder in the done file's place", Cause::FolderInTheDoneFilesPlace},
        };
        const struct {
            const char* name;
            bool ends;
        } befores[] = {
            {"unchanged pads", true},
            {"an encryption", true},
            {"a receive pad that failed to load", true},
            {"an edited send pad", false},
            {"an edited receive pad", false},
        };
        for (const auto& cause : causes) {
            for (const auto& before : befores)
                QTest::addRow("%s, %s", cause.name, before.name)
                    << int(cause.cause) << QString::fromLatin1(before.name) << before.ends;
        }
    }
    void aCloseThatCannotSaveEndsOnlyWhenNothingIsLost()
    {
        QFETCH(int, cause);
        QFETCH(QString, before);
        QFETCH(bool, ends);
        const std::string sendPad = MakePad(101, 3, 3);
        const std::string receivePad = MakePad(201, 3, 4);
        const bool receiveMissing = before == QLatin1String("a receive pad that failed to load");
        ProgramFixture program({.sendPad = sendPad,
                                .receivePad = receiveMissing ? std::nullopt : std::optional(receivePad)});
        ErrorRecorder errors;
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        if (before == QLatin1String("an encryption")) {
            Form1->Memo1->SetText("MEET AT NOON.");
            Form1->EncryptEB1->click();
            QCOMPARE(program.readFile(kSend), PadPages(sendPad, 1, 2));
        } else if (before == QLatin1String("an edited send pad")) {
            editLivePads([] { OTPForm2->SendOTPRE1->SetText("OTP 555\r\nedited\r\n"); });
        } else if (before == QLatin1String("an edited receive pad")) {
            editLivePads([&] { OTPForm2->ReceiveOTPRE1->SetText(PadPages(receivePad, 0, 2)); });
        }
        const std::string viewSend = Form1->DisplaySendOTPRE1->Text();
        const std::string viewReceive = Form1->DisplayReceiveOTPRE1->Text();
        const std::string fileSend = program.readFile(kSend);
        // The receive pad is saved first; only the folder in the send pad's done file's place lets it through.
        const bool receiveSaved = static_cast<Cause>(cause) == Cause::FolderInTheDoneFilesPlace;
        const std::string fileReceive = receiveSaved ? viewReceive : program.readFile(kReceive);
        ends = ends || (receiveSaved && before == QLatin1String("an edited receive pad"));

        const std::size_t startErrors = errors.messages.size();
        QCOMPARE(startErrors, size_t(receiveMissing ? 3 : 0));
        QSignalSpy closed(Form1, &TForm1::Closed);
        LastingCause obstacle(static_cast<Cause>(cause), program);
        Form1->CloseEB1->click();
        QCOMPARE(errors.messages.size(), startErrors + 1);
        QVERIFY2(errors.messages.back().find(obstacle.reason()) != std::string::npos, errors.messages.back().c_str());
        // No pad file has lost a byte, or holds anything but its old text or its view's.
        QCOMPARE(program.readFile(kSend), fileSend);
        if (receiveMissing)
            QVERIFY(!program.exists(kReceive));
        else
            QCOMPARE(program.readFile(kReceive), fileReceive);
        for (const char* pad : {kSend, kReceive})
            QVERIFY(!program.exists(std::string(pad) + ".part"));
        if (ends) {
            QCOMPARE(closed.size(), 1);
            return;
        }

        // A pad would lose text: the window stays as after any failed close, and every close tries again.
        QVERIFY(closed.isEmpty());
        QVERIFY(Form1->isVisible() && Form1->Panel1->isVisible());
        QVERIFY(!Form1->EncryptEB1->isEnabled() && Form1->CloseEB1->isEnabled());
        Form1->CloseEB1->click();
        QCOMPARE(errors.messages.size(), startErrors + 2);
        QVERIFY(closed.isEmpty() && Form1->isVisible());
        // Once the cause is gone the close saves the edit and ends.
        obstacle.end();
        Form1->CloseEB1->click();
        QCOMPARE(errors.messages.size(), startErrors + 2);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(program.readFile(kSend), viewSend);
        QCOMPARE(program.readFile(kReceive), viewReceive);
    }
};

QTEST_MAIN(PadCloseTest)
#include "pad_close_test.moc"
