// The main window through its real widgets: start-up, pad views, closing, copy and clear.
#include "ErrorRecorder.h"
#include "GradientButton.h"
#include "Memo.h"
#include "MsgBoxAnswerer.h"
#include "MsgBxDlgUnit1.h"
#include "PadFile.h"
#include "PadMemo.h"
#include "PanelShot.h"
#include "ProgramFixture.h"
#include "Unit1.h"
#include "OTPunit3.h"
#include "otpunit2.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

struct CloseObservation {
    std::vector<std::string> files;  // files in the order their wipe began
    std::string memo1;
    std::string memo2;
    bool closingShown = false;
    bool closingOnScreen = false;  // the window's surface shows the red panel with its yellow caption
    bool encryptEnabled = false;
};

/// What the window system has of the closing panel's place: nothing paints while the pad files are wiped, so
/// the panel must have reached the window before.
bool closingPanelOnScreen()
{
    // Panel1's rectangle, relative to its parent, is passed unchanged to grabWindow as a region of
    // Form1's window, so only those pixels are tested.
    const QRect panel = Form1->Panel1->geometry();
    // The grab reads what the screen holds, not the widget's state, so this is false when the
    // panel was made visible but never painted before the wipe began.
    return ShowsRedPanelWithYellowCaption(
        QGuiApplication::primaryScreen()
            ->grabWindow(Form1->winId(), panel.x(), panel.y(), panel.width(), panel.height())
            .toImage());
}

/// Records, at the first pass of each wipe, which file it is and what the window shows meanwhile.
class WipeWatch {
public:
    // The callback captures this, so it must be cleared before the watch is destroyed; the
    // destructor does that.
    WipeWatch()
    {
        SetWipePassObserver([this](int pass, const std::string& path) {
            // Only the first pass of each wipe is kept, so each file appears once in files however
            // many passes a wipe makes.
            if (pass != 1)
                return;
            // Keeps the part after the last slash: "/x/OTP/rotpfile.txt" gives "rotpfile.txt";
            // with no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is kept.
            seen.files.push_back(path.substr(path.rfind('/') + 1));
            // These fields are overwritten at each file's first pass, so after a close they hold
            // what the window showed while the last file was wiped, while files keeps every name.
            seen.memo1 = Form1->Memo1->Text();
            seen.memo2 = Form1->Memo2->Text();
            seen.closingShown = Form1->Panel1->isVisible();
            seen.closingOnScreen = closingPanelOnScreen();
            seen.encryptEnabled = Form1->EncryptEB1->isEnabled();
        });
    }
    // An empty function stops later wipes from calling into a destroyed watch.
    ~WipeWatch() { SetWipePassObserver({}); }
    CloseObservation seen;
};

} // namespace

// Each private slot is run by QtTest as one test, and each builds its own ProgramFixture, so its
// pad files belong to that test alone.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void refusesAProgramPathWithABlank()
    {
        const std::string send = MakePad(101, 2, 1);
        const std::string receive = MakePad(101, 2, 2);
        ProgramFixture program({.sendPad = send, .receivePad = receive, .blankInPath = true});
        MsgBoxAnswerer answers;
        // A blank in the program's path makes start fail after exactly one message box.
        QVERIFY(!program.start());
        QCOMPARE(answers.shown.size(), size_t(1));
        QCOMPARE(answers.shown[0].mode, 1);
        QCOMPARE(answers.shown[0].text,
                 std::string("Program file or folder path cannot contains\rblanks.  Remove blanks an restart program."));
        // The pad window is never created on this path, and the send view stays empty.
        QVERIFY(OTPForm2 == nullptr);
        QVERIFY(Form1->DisplaySendOTPRE1->Text().empty());
        // The program is stopped before the files are read, so the comparison shows that a refused
        // start leaves both pads on disk exactly as written.
        program.stop();
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), send);
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), receive);
    }

    void padViewsAndLivePadsHoldTheirFilesAfterStart()
    {
        const std::string send = MakePad(101, 3, 1);
        const std::string receive = MakePad(201, 2, 2);
        ProgramFixture program({.sendPad = send, .receivePad = receive});
        ErrorRecorder errors;
        QVERIFY(program.start());
        QVERIFY(errors.messages.empty());
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), send);
        QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), receive);
        QCOMPARE(OTPForm2->SendOTPRE1->Text(), send);
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), receive);
        QCOMPARE(OTPForm2->SendOTPRE1->LineCount(), 18);
        QCOMPARE(OTPForm2->SendOTPRE1->Line(0), std::string("OTP 101"));
        // Compare the missing-file test, where this is false for the send view.
        QVERIFY(Form1->DisplaySendOTPRE1->HoldsFileText());
        QCOMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form1->Memo1));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("OTP Encryption"));
        // Fixed sizes and places pin the form's layout; any change to its design fails these
        // checks.
        QCOMPARE(Form1->size(), QSize(841, 515));
        QCOMPARE(Form1->Memo1->geometry(), QRect(8, 20, 571, 282));
        QCOMPARE(Form1->DisplayReceiveOTPRE1->geometry(), QRect(711, 20, 122, 467));
        // A disabled view takes no keyboard input, so the pad cannot be typed over from the main
        // window.
        QVERIFY(!Form1->DisplaySendOTPRE1->isEnabled());
    }

    void missingSendPadIsReportedAtEachReadAndNeverCreated()
    {
        const std::string receive = MakePad(101, 2, 2);
        ProgramFixture program({.sendPad = std::nullopt, .receivePad = receive});
        ErrorRecorder errors;
        QVERIFY(program.start());
        // The main window's creation, the pad window's creation and the first activation each read it once.
        QCOMPARE(errors.messages.size(), size_t(3));
        for (const std::string& message : errors.messages)
            QVERIFY2(message.find("sotpfile.txt") != std::string::npos, message.c_str());
        QVERIFY(!Form1->DisplaySendOTPRE1->HoldsFileText());
        QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), receive);

        // The receive file is changed on disk after start, so finding the original text after
        // close shows the close writes what was read at start.
        program.writeFile("OTP/rotpfile.txt", "changed on disk");
        WipeWatch watch;
        QVERIFY(Form1->close());
        // Only the receive file is wiped: a send pad that was never read is not written, and it is
        // still absent afterwards.
        QCOMPARE(watch.seen.files, std::vector<std::string>{"rotpfile.txt"});
        QVERIFY(!program.exists("OTP/sotpfile.txt"));
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), receive);
    }

    void failedCloseKeepsTheWindowAndASecondCloseWritesBothPads()
    {
        const std::string send = MakePad(101, 2, 1);
        const std::string receive = MakePad(101, 2, 2);
        ProgramFixture program({.sendPad = send, .receivePad = receive});
        QVERIFY(program.start());
        // With the OTP folder gone, writing the first pad at close fails.
        QVERIFY(QDir(QString::fromStdString(program.path("OTP"))).removeRecursively());
        {
            ErrorRecorder errors;
            Form1->CloseEB1->click();
            // A single error naming the receive file: the send file brings no message, so the
            // close stops at the first failed write.
            QCOMPARE(errors.messages.size(), size_t(1));
            QVERIFY(errors.messages[0].find("rotpfile.txt") != std::string::npos);
        }
        // After the failure the window stays up with the closing panel shown, Encrypt locked and
        // Close enabled for another try.
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->Panel1->isVisible());
        QVERIFY(!Form1->EncryptEB1->isEnabled());
        QVERIFY(Form1->CloseEB1->isEnabled());
        QVERIFY(!program.exists("OTP"));

        // Recreating the folder lets the second click write both pads from the views still held in
        // memory.
        QVERIFY(QDir().mkpath(QString::fromStdString(program.path("OTP"))));
        ErrorRecorder errors;
        Form1->CloseEB1->click();
        QVERIFY(errors.messages.empty());
        QVERIFY(!Form1->isVisible());
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), send);
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), receive);
    }

    void closePathsRewriteReceiveThenSend_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Close button") << true << false;
        QTest::newRow("system close command") << false << false;
        QTest::newRow("close box or Alt+F4") << false << true;
    }
    void closePathsRewriteReceiveThenSend()
    {
        QFETCH(bool, byButton);
        QFETCH(bool, byCloseBox);
        const std::string send = MakePad(101, 2, 1);
        const std::string receive = MakePad(301, 2, 2);
        // The files start as placeholder text, so matching files at the end prove the close writes
        // the views' current text, set below, not what was loaded.
        ProgramFixture program({.sendPad = "old send", .receivePad = "old receive"});
        QVERIFY(program.start());
        Form1->DisplaySendOTPRE1->SetText(send);
        Form1->DisplayReceiveOTPRE1->SetText(receive);
        // Text in both working areas shows which close paths empty them before writing.
        Form1->Memo1->SetText("MEET AT 10");
        Form1->Memo2->SetText("12345 ");
        WipeWatch watch;
        if (byButton) {
            // The handler is called directly rather than through a click.
            Form1->CloseEB1Click();
        } else if (byCloseBox) {
            // What the window frame sends: a close request to the window, which reaches the form spontaneously.
            QCloseEvent request;
            // The request goes to the QWindow, not the widget, as a window frame's would.
            QApplication::sendEvent(Form1->windowHandle(), &request);
        } else {
            // Rows with both flags false reach this branch; the number is passed as given.
            Form1->WMSysCommand(61536);
        }
        QVERIFY(!Form1->isVisible());
        // All three paths wipe the receive file before the send file.
        QCOMPARE(watch.seen.files, (std::vector<std::string>{"rotpfile.txt", "sotpfile.txt"}));
        QVERIFY(watch.seen.closingShown);
        // The closing panel was both visible and painted on screen while the pads were wiped.
        QVERIFY(watch.seen.closingOnScreen);
        // The button path leaves no message text behind and locks the working buttons before writing.
        QCOMPARE(watch.seen.memo1, byButton ? std::string() : std::string("MEET AT 10"));
        QCOMPARE(watch.seen.memo2, byButton ? std::string() : std::string("12345 "));
        // Encrypt is still enabled during the wipe on every path except the button.
        QCOMPARE(watch.seen.encryptEnabled, !byButton);
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), send);
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), receive);
    }

    void anyPadFileBytesSurviveTheCloseUnchanged()
    {
        // Pad files are 8-bit text; even bytes that are not UTF-8 (a wipe cut short) come back as they were.
        const std::string odd = std::string("OTP 101\r\n\xFF\xFF\xE9 12\r\n", 17) + MakePad(102, 1);
        ProgramFixture program({.sendPad = odd, .receivePad = odd});
        QVERIFY(program.start());
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), odd);
        // Line(1) is the second line, returned with its raw bytes and without its line end.
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Line(1), std::string("\xFF\xFF\xE9 12"));
        QVERIFY(Form1->close());
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), odd);
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), odd);
    }

    void otherSystemCommandsDoNotClose()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        Form1->WMSysCommand(61472);  // minimise
        QVERIFY(Form1->isVisible());
        // The closing panel appears only on the closing paths.
        QVERIFY(!Form1->Panel1->isVisible());
    }

    void emptyViewWipesItsFileToNothing()
    {
        ProgramFixture program({.sendPad = MakePad(101, 1, 1), .receivePad = MakePad(101, 1, 2)});
        QVERIFY(program.start());
        Form1->DisplaySendOTPRE1->SetText("");
        QVERIFY(Form1->close());
        // An emptied view leaves its file in place with zero bytes rather than deleting it.
        QVERIFY(program.exists("OTP/sotpfile.txt"));
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), std::string());
    }

    void clearTopWindowAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("left");
        // The rows pair answer 1 with emptying the area and answer 2 with keeping its text.
        QTest::newRow("Yes empties") << 1 << QString();
        QTest::newRow("No keeps") << 2 << QStringLiteral("KEEP ME");
    }
    void clearTopWindowAsks()
    {
        QFETCH(int, answer);
        QFETCH(QString, left);
        ProgramFixture program;
        QVERIFY(program.start());
        Form1->Memo1->SetText("KEEP ME");
        MsgBoxAnswerer answers;
        // The queued value answers the next message box.
        answers.Queue(answer);
        Form1->Clear4->click();
        QCOMPARE(answers.Texts(), std::vector<std::string>{"C*Clear top window?"});
        QCOMPARE(answers.shown[0].mode, 2);
        QCOMPARE(QString::fromStdString(Form1->Memo1->Text()), left);
    }

    void clearMenusEmptyAtOnce()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        Form1->Memo1->SetText("A");
        Form1->Memo2->SetText("1");
        MsgBoxAnswerer answers;
        // The menu actions empty both areas without asking, unlike the Clear4 button.
        Form1->Clear1->trigger();
        Form1->Clear2->trigger();
        QVERIFY(answers.shown.empty());
        QVERIFY(Form1->Memo1->Text().empty());
        QVERIFY(Form1->Memo2->Text().empty());
    }

    void copyPutsTheWholeAreaOnTheClipboard()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        // The text mixes a lone \r, a \r\n and a trailing blank; the clipboard must get it byte
        // for byte.
        const std::string cipher = "11111 22222 \r33333 00700\r\n";
        Form1->Memo2->SetText(cipher);
        Form1->Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text().toStdString(), cipher);
        // Whatever the copy selects, Memo2 ends with no selection and the cursor at the start.
        QVERIFY(!Form1->Memo2->textCursor().hasSelection());
        QCOMPARE(Form1->Memo2->textCursor().position(), 0);

        Form1->Memo1->SetText("TOP");
        // Copy3 is a button that copies the top area.
        Form1->Copy3->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("TOP"));

        // An empty area copies nothing: the clipboard keeps its text.
        Form1->Memo2->Clear();
        Form1->Copy1->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("TOP"));
    }

    void rightClicksOpenTheBottomAreasMenu_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("Retrieve handle") << QStringLiteral("Panel2");
        QTest::newRow("its icon") << QStringLiteral("Image4");
        QTest::newRow("bottom area") << QStringLiteral("Memo2");
    }
    void rightClicksOpenTheBottomAreasMenu()
    {
        QFETCH(QString, where);
        ProgramFixture program;
        QVERIFY(program.start());
        // For Memo2 the event goes to its viewport, the widget of a plain text edit that receives
        // mouse events.
        QWidget* target = where == QLatin1String("Panel2") ? static_cast<QWidget*>(Form1->Panel2)
                          : where == QLatin1String("Image4") ? static_cast<QWidget*>(Form1->Image4)
                                                             : Form1->Memo2->viewport();
        // A mouse-reason request at local point (5, 5), with the same point mapped to global
        // coordinates.
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &request);
        // sendEvent has returned with the menu visible, so it was opened without blocking.
        QVERIFY(Form1->PopupMenu2->isVisible());
        QVERIFY(!Form1->PopupMenu1->isVisible());
        // Hiding the menu keeps it from staying open into the next test.
        Form1->PopupMenu2->hide();
    }

    void onlyTheMainWindowsCloseEndsTheProgram()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        // With quitting on the last window turned off, hiding Form1 while the manual window is
        // shown does not end the application.
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
        QSignalSpy closed(Form1, &TForm1::Closed);
        // While the manual-method window is shown the main window is hidden: no window but that one is visible.
        // The check is made after the window has closed, so that a failure cannot leave it waiting.
        bool hiddenMeanwhile = false;
        // whileShown is the timer's context object, so a timer that has not fired is dropped when
        // the test returns.
        QObject whileShown;
        // A zero delay fires on the first turn of the event loop, which happens inside the modal
        // showing the click starts.
        QTimer::singleShot(0, &whileShown, [&hiddenMeanwhile] {
            hiddenMeanwhile = !Form1->isVisible();
            OTPForm3->close();
        });
        // The click returns only after OTPForm3 has closed.
        Form1->Station1SB->click();
        QVERIFY(hiddenMeanwhile);
        QVERIFY(Form1->isVisible());
        // Closing the manual window does not emit Closed; only Form1's own close does.
        QCOMPARE(closed.count(), 0);
        QVERIFY(Form1->close());
        QCOMPARE(closed.count(), 1);
    }

    void returningFromThePadWindowDoesNotReadTheFilesAgain()
    {
        const std::string send = MakePad(101, 2, 1);
        ProgramFixture program({.sendPad = send, .receivePad = MakePad(101, 2, 2)});
        QVERIFY(program.start());
        // The file changes on disk while the program runs.
        program.writeFile("OTP/sotpfile.txt", "changed on disk");
        // Cancels the pad window as soon as its loop runs; CreateNewOTP1's click blocks until
        // then.
        QTimer::singleShot(0, [] { OTPForm2->CancelOTP11->click(); });
        Form1->CreateNewOTP1->click();
        QVERIFY(Form1->isVisible());
        // Activation is called directly after the return; the view still holds the text read at
        // start, not the changed file.
        Form1->FormActivate();
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), send);
        QCOMPARE(Form1->focusWidget(), static_cast<QWidget*>(Form1->Memo1));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
