// Send and Retrieve end to end: the main window in this process and another program with a text field, both on
// an X server of the test's own (Xvfb, no window manager). The handles are driven as the user drives them: the
// pointer stands on the other program's field, the left button is pressed and released on the handle.
#include "Memo.h"
#include "ProgramFixture.h"
#include "SyntheticInput.h"
#include "TestXServer.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <optional>
#include <string>

// Xlib last: its macros (None, Bool, Status) clash with the Qt headers.
#include <X11/Xlib.h>

namespace {

/// How long a wait for a state may take: generous, since a loaded machine (a sanitizer build beside busy loops) may
/// take seconds where an idle one takes milliseconds. Nothing is measured by it.
constexpr int kPatience = 60000;

/// The other program, driven through its standard input.
class OtherProgram {
public:
    struct State {
        int keys = 0;
        int buttons = 0;
        bool active = false;
        QString text;
    };

    ~OtherProgram()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start(const QRect& geometry)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(OTP_OTHER_PROGRAM),
                        {QString::number(geometry.x()), QString::number(geometry.y()),
                         QString::number(geometry.width()), QString::number(geometry.height())});
        return m_process.waitForStarted(kPatience) && readLine(kPatience) == "ready";
    }

    std::optional<State> state()
    {
        m_process.write("state\n");
        const std::optional<QByteArray> line = readLine(kPatience);
        if (!line)
            return std::nullopt;
        const QList<QByteArray> parts = line->split(' ');
        if (parts.size() < 4 || parts[0] != "state")
            return std::nullopt;
        return State{parts[1].toInt(), parts[2].toInt(), parts[3] == "1",
                     QString::fromUtf8(QByteArray::fromHex(parts.value(4)))};
    }

    bool setText(const QString& text)
    {
        m_process.write("set " + text.toUtf8().toHex() + "\n");
        return readLine(kPatience) == "ok";
    }

private:
    /// The next line of its answers; the wait keeps processing our events (our clipboard must answer it).
    std::optional<QByteArray> readLine(int milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            QTest::qWait(10);
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
};

const QRect kOtherWindow(20, 790, 600, 200);

/// Text as the other program's field holds it: every line break a line feed.
QString asField(const std::string& memoText)
{
    QString text = QString::fromStdString(memoText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void putImageOnlyOnClipboard()
{
    auto* data = new QMimeData;
    data->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
}

/// Waits, processing events, until the X server has the keyboard focus in the window; false after the time given.
bool waitForFocusOn(QWidget* window, int milliseconds = kPatience)
{
    Display* dpy = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == static_cast<Window>(window->winId()))
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
}

void pressAndRelease(QWidget* handle, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(handle, button);
    QTest::mouseRelease(handle, button);
}

} // namespace

class TransferX11Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(CurrentSyntheticInput().isAvailable(), "the X server has no XTEST extension");
        QVERIFY2(m_other.start(kOtherWindow), "the other program did not start");
        m_program.emplace();
        QFile::copy(QStringLiteral(OTP_BUILT_PROGRAM_DIR "/System/Sight.cur"),
                    QString::fromStdString(m_program->path("System/Sight.cur")));
        QVERIFY(m_program->start());
        QVERIFY(QTest::qWaitForWindowExposed(Form1, kPatience));
        QVERIFY2(!Form1->frameGeometry().intersects(kOtherWindow), "the two windows overlap");
    }

    void init()
    {
        QVERIFY(m_other.setText(QString()));
        Form1->Memo1->Clear();
        Form1->Memo2->Clear();
        // The click must move the keyboard focus from us to the other program: the X server must have given it to us.
        QVERIFY2(takeTheFocus(), "the main window did not get the keyboard focus from the other program");
        const QPoint field = kOtherWindow.center();
        QCursor::setPos(field);
        QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), field, kPatience);
    }

    void cleanupTestCase()
    {
        m_program.reset();
    }

    void sendPastesTheWholeOfMemo2IntoTheField()
    {
        const std::string cipher = "38217 50946 12873 64520 97318 25067 41839 70652 18394 56207 83145 \r"
                                   "12873 64520 10100\r\n";
        Form1->Memo2->SetText(cipher);
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        const OtherProgram::State before = *m_other.state();

        pressAndRelease(Form1->Panel3);

        QVERIFY(waitForOther([&](const OtherProgram::State& s) { return s.text == asField(cipher); }));
        const OtherProgram::State after = *m_other.state();
        QCOMPARE(after.keys - before.keys, 2);  // Control and V
        QCOMPARE(after.buttons - before.buttons, 1);
        QCOMPARE(QApplication::clipboard()->text().toStdString(), cipher);
        QCOMPARE(Form1->Memo2->textCursor().position(), 0);
        QVERIFY(Form1->isVisible() && !Form1->isMinimized());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isActiveWindow(), kPatience);
    }

    void retrieveBringsTheFieldIntoMemo2AtItsCaret()
    {
        const QString received = QStringLiteral("11111 22222 33333\n44444 10100");
        QVERIFY(m_other.setText(received));
        Form1->Memo1->SetText("PLAIN TEXT");
        Form1->Memo2->SetText("AB");
        Form1->Memo2->SetSelStart(1);
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        const OtherProgram::State before = *m_other.state();

        pressAndRelease(Form1->Panel2);

        QCOMPARE(Form1->Memo2->Text(), std::string("A11111 22222 33333\r\n44444 10100B"));
        QCOMPARE(Form1->Memo1->Text(), std::string());
        QCOMPARE(QApplication::clipboard()->text(), received);
        const OtherProgram::State after = *m_other.state();
        QCOMPARE(after.keys - before.keys, 6);  // three chords
        QCOMPARE(after.buttons - before.buttons, 1);
        QCOMPARE(after.text, received);
        QVERIFY(Form1->isVisible() && !Form1->isMinimized());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isActiveWindow(), kPatience);
    }

    void nothingIsTypedWithoutTextOnTheClipboard_data()
    {
        QTest::addColumn<bool>("retrieve");
        QTest::newRow("Send") << false;
        QTest::newRow("Retrieve") << true;
    }
    void nothingIsTypedWithoutTextOnTheClipboard()
    {
        QFETCH(bool, retrieve);
        QVERIFY(m_other.setText(QStringLiteral("UNCHANGED")));
        Form1->Memo1->SetText("PLAIN");
        Form1->Memo2->SetText("12345 ");
        putImageOnlyOnClipboard();
        const OtherProgram::State before = *m_other.state();

        pressAndRelease(retrieve ? Form1->Panel2 : Form1->Panel3);

        QCOMPARE(Form1->Memo1->Text(), std::string("PLAIN"));
        QCOMPARE(Form1->Memo2->Text(), std::string("12345 "));
        QVERIFY(Form1->isVisible() && !Form1->isMinimized());
        // Events reach the other program in order: after a Send that works, it has seen every key we sent.
        OtherProgram::State after;
        sendControlText(after);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(after.buttons - before.buttons, 2);  // both releases clicked
        QCOMPARE(after.keys - before.keys, 2);        // but only the second typed: Control and V
    }

    void otherButtonsStartNothing_data()
    {
        QTest::addColumn<bool>("retrieve");
        QTest::addColumn<int>("button");
        QTest::newRow("right button on Send") << false << int(Qt::RightButton);
        QTest::newRow("right button on Retrieve") << true << int(Qt::RightButton);
        QTest::newRow("middle button on Retrieve") << true << int(Qt::MiddleButton);
    }
    void otherButtonsStartNothing()
    {
        QFETCH(bool, retrieve);
        QFETCH(int, button);
        QVERIFY(m_other.setText(QStringLiteral("UNCHANGED")));
        Form1->Memo1->SetText("PLAIN");
        Form1->Memo2->SetText("12345 ");
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        const OtherProgram::State before = *m_other.state();

        pressAndRelease(retrieve ? Form1->Panel2 : Form1->Panel3, Qt::MouseButton(button));

        QCOMPARE(Form1->Memo1->Text(), std::string("PLAIN"));
        QCOMPARE(Form1->Memo2->Text(), std::string("12345 "));
        QVERIFY(Form1->isActiveWindow());
        OtherProgram::State after;
        sendControlText(after);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(after.buttons - before.buttons, 1);
        QCOMPARE(after.keys - before.keys, 2);
    }

private:
    /// Waits, processing events, until the other program's state satisfies the test; false after the time given.
    template <typename Test>
    bool waitForOther(Test test, int milliseconds = kPatience)
    {
        const QDeadlineTimer deadline(milliseconds);
        for (;;) {
            const std::optional<OtherProgram::State> s = m_other.state();
            if (s && test(*s))
                return true;
            if (!s || deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
    }

    /// Activates the main window until the X server gives it the keyboard focus and the other program knows it lost
    /// it. A click of ours that the other program takes in late makes it ask for the focus after we did: then we ask
    /// again.
    bool takeTheFocus()
    {
        const QDeadlineTimer deadline(kPatience);
        while (!deadline.hasExpired()) {
            Form1->activateWindow();
            if (!QTest::qWaitForWindowActive(Form1, 10000) || !waitForFocusOn(Form1, 10000))
                continue;
            if (waitForOther([](const OtherProgram::State& s) { return !s.active; }, 10000) && waitForFocusOn(Form1, 0))
                return true;
        }
        return false;
    }

    /// A Send that works, after which the other program has seen everything sent before it.
    void sendControlText(OtherProgram::State& after)
    {
        QVERIFY2(takeTheFocus(), "the main window did not get the keyboard focus from the other program");
        Form1->Memo2->SetText("CONTROL");
        QApplication::clipboard()->setText(QStringLiteral("x"));
        pressAndRelease(Form1->Panel3);
        QVERIFY2(waitForOther([](const OtherProgram::State& s) { return s.text.contains("CONTROL"); }),
                 "the control text never reached the other program");
        const std::optional<OtherProgram::State> state = m_other.state();
        QVERIFY(state);
        after = *state;
    }

    OtherProgram m_other;
    std::optional<ProgramFixture> m_program;
};

int main(int argc, char* argv[])
{
    return RunOnOwnXServer<TransferX11Test>(argc, argv, "1280x1024x24", false);
}

#include "transfer_x11_test.moc"
