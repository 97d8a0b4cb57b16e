// Send and Retrieve as the input layer sees them: the click, the key chords and pauses in their order, and what
// the memos and the clipboard hold afterwards. A recording input stands in for the X server.
#include "MsgBoxAnswerer.h"
#include "MsgBxDlgUnit1.h"
#include "TransferFixture.h"
#include "Unit1.h"

#include "Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Builds the four events one Control chord leaves in the recording, in order: Control goes down
// first and comes up last. For example, chord("V") gives Control down, V down, V up, Control up.
Events chord(const std::string& key)
{
    return {"Control down", key + " down", key + " up", "Control up"};
}

// Appends b to a copy of a and returns that copy, so neither list passed in is changed. This lets
// the expected sequences below be written as sums.
Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The full recording of a Send: one click, Ctrl+V, then a pause of 1000. Tests compare the
// recording with it element by element, so the order and the pause length both matter.
const Events kSend = Events{"click"} + chord("V") + Events{"pause 1000"};
// The full recording of a Retrieve: click, Ctrl+A, pause 500, Ctrl+C, pause 500, Ctrl+End, pause
// 1000. That is 1 + 4 + 1 + 4 + 1 + 4 + 1 = 16 events.
const Events kRetrieve = Events{"click"} + chord("A") + Events{"pause 500"} + chord("C") + Events{"pause 500"}
                         + chord("End") + Events{"pause 1000"};

// Presses and releases the button on the same widget, with no move in between. This is how every
// test here starts a transfer from a handle.
void dragAndRelease(QWidget* handle, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(handle, button);
    QTest::mouseRelease(handle, button);
}

// Returns the clipboard text as a std::string. No text gives an empty string, so it cannot tell
// "no text" from "empty text".
std::string clipboardText()
{
    return QApplication::clipboard()->text().toStdString();
}

// Tells an absent text format apart from empty text. It is false when the clipboard has no mime
// data, or has data that carries no text.
bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// Leaves the clipboard holding a 2x2 image and no text format. The clipboard takes ownership of
// the mime data, so it is not deleted here.
void putImageOnlyOnClipboard()
{
    auto* data = new QMimeData;
    data->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
}

// After a transfer the main window must be shown again and not be minimized. Every transfer test
// ends by checking both.
bool mainWindowBack()
{
    return Form1->isVisible() && !Form1->isMinimized();
}

} // namespace

// Registers the event list as a metatype so that a data-driven test can carry an expected sequence
// in a column.
Q_DECLARE_METATYPE(Events)

template <>
char* QTest::toString(const std::vector<std::string>& events)
{
    // QCOMPARE prints this when two event lists differ: the events joined by ", " inside braces,
    // such as {click, Control down}. The string is allocated with qstrdup because QTest deletes
    // the string it receives.
    std::string text;
    for (const std::string& event : events)
        text += (text.empty() ? "" : ", ") + event;
    return qstrdup(("{" + text + "}").c_str());
}

// Each test builds a TransferFixture, checks that it started, then drives a handle and inspects
// t.input. That recording input exposes the list of events sent and an onEvent hook, which lets a
// test look at or change state at the moment a given event goes out.
class TransferTest : public QObject {
    Q_OBJECT
private slots:
    // A Send copies all of Memo2 to the clipboard, not only the selection from 2 to 7, and it
    // replaces the earlier clipboard text before Ctrl+V. Memo2's text stays the same, but its
    // caret ends at 0 with no selection.
    void sendPastesTheWholeOfMemo2()
    {
        TransferFixture t;
        QVERIFY(t.started);
        // The mixed line ends (a lone \r inside, \r\n at the end) check that the text reaches the
        // clipboard unchanged.
        const std::string cipher = "38217 50946 12873 \r10100\r\n";
        Form1->Memo2->SetText(cipher);
        QTextCursor part = Form1->Memo2->textCursor();
        part.setPosition(2);
        part.setPosition(7, QTextCursor::KeepAnchor);
        Form1->Memo2->setTextCursor(part);
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        std::string clipboardAtPaste;
        // Records the clipboard at the moment V goes down, which is what the other program would
        // paste.
        t.input.onEvent = [&](const std::string& event) {
            if (event == "V down")
                clipboardAtPaste = clipboardText();
        };

        dragAndRelease(Form1->Panel3);

        QCOMPARE(t.input.events, kSend);
        QCOMPARE(clipboardAtPaste, cipher);
        QCOMPARE(clipboardText(), cipher);
        QCOMPARE(Form1->Memo2->Text(), cipher);
        QCOMPARE(Form1->Memo2->textCursor().position(), 0);
        QVERIFY(!Form1->Memo2->textCursor().hasSelection());
        QVERIFY(mainWindowBack());
    }

    // An empty Memo2 still produces the full Send sequence. The clipboard must end empty, so the
    // paste delivers nothing instead of the old text.
    void sendWithAnEmptyMemo2SendsNoEarlierClipboardText()
    {
        TransferFixture t;
        QVERIFY(t.started);
        QApplication::clipboard()->setText(QStringLiteral("something copied long ago"));

        dragAndRelease(Form1->Panel3);

        QCOMPARE(t.input.events, kSend);
        QCOMPARE(clipboardText(), std::string());
    }

    // Each row gives Memo2's text, a selection as anchor and position, and the text expected once
    // 11111 10100 is inserted there. An equal anchor and position is a bare caret, and a real
    // selection is replaced.
    void retrievePastesAtMemo2sCaret_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selEnd");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty memo") << QString() << 0 << 0 << QStringLiteral("11111 10100");
        QTest::newRow("caret in the middle") << QStringLiteral("ABCD") << 2 << 2 << QStringLiteral("AB11111 10100CD");
        QTest::newRow("caret at the end") << QStringLiteral("AB") << 2 << 2 << QStringLiteral("AB11111 10100");
        QTest::newRow("selection replaced") << QStringLiteral("ABCD") << 1 << 3 << QStringLiteral("A11111 10100D");
    }
    void retrievePastesAtMemo2sCaret()
    {
        QFETCH(QString, before);
        QFETCH(int, selStart);
        QFETCH(int, selEnd);
        QFETCH(QString, after);
        TransferFixture t;
        QVERIFY(t.started);
        Form1->Memo1->SetText("PLAIN TEXT");
        Form1->Memo2->SetText(before.toStdString());
        QTextCursor cursor = Form1->Memo2->textCursor();
        cursor.setPosition(selStart);
        cursor.setPosition(selEnd, QTextCursor::KeepAnchor);
        Form1->Memo2->setTextCursor(cursor);
        QApplication::clipboard()->setText(QStringLiteral("earlier"));
        // The sentinel marks that no key has arrived yet. At the first Control down the hook saves
        // Memo1's text, so the test can show Memo1 was emptied before any key was sent.
        std::string memo1AtFirstKey = "(no key)";
        t.input.onEvent = [&](const std::string& event) {
            if (event == "Control down" && memo1AtFirstKey == "(no key)")
                memo1AtFirstKey = Form1->Memo1->Text();
            // The other program copies its field when Ctrl+C arrives.
            if (event == "C up")
                QApplication::clipboard()->setText(QStringLiteral("11111 10100"));
        };

        dragAndRelease(Form1->Panel2);

        QCOMPARE(t.input.events, kRetrieve);
        // Memo1 was already empty when the first key went out, not only at the end.
        QCOMPARE(memo1AtFirstKey, std::string());
        QCOMPARE(QString::fromStdString(Form1->Memo2->Text()), after);
        // The clipboard keeps what the other program copied; the earlier text is not restored
        // afterwards.
        QCOMPARE(clipboardText(), std::string("11111 10100"));
        QVERIFY(mainWindowBack());
    }

    // Each handle is tried with a clipboard that is either cleared or holds only an image.
    void noTextOnTheClipboardSendsNoKey_data()
    {
        QTest::addColumn<bool>("retrieve");
        QTest::addColumn<bool>("imageOnly");
        QTest::newRow("Send, empty clipboard") << false << false;
        QTest::newRow("Send, an image on the clipboard") << false << true;
        QTest::newRow("Retrieve, empty clipboard") << true << false;
        QTest::newRow("Retrieve, an image on the clipboard") << true << true;
    }
    // In every row the recording must stop after the click, with no key. Both memos keep their
    // text, the clipboard still has no text, and no application override cursor is left set.
    void noTextOnTheClipboardSendsNoKey()
    {
        QFETCH(bool, retrieve);
        QFETCH(bool, imageOnly);
        TransferFixture t;
        QVERIFY(t.started);
        Form1->Memo1->SetText("PLAIN");
        Form1->Memo2->SetText("12345 ");
        if (imageOnly)
            putImageOnlyOnClipboard();
        else
            QApplication::clipboard()->clear();

        dragAndRelease(retrieve ? Form1->Panel2 : Form1->Panel3);

        QCOMPARE(t.input.events, Events{"click"});
        QCOMPARE(Form1->Memo1->Text(), std::string("PLAIN"));
        QCOMPARE(Form1->Memo2->Text(), std::string("12345 "));
        QVERIFY(!clipboardHasText());
        QVERIFY(mainWindowBack());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // Non-left buttons on either handle, plus the left button on each handle's icon label. The
    // names are turned into widgets below.
    void onlyTheLeftButtonOnAHandleStartsAnything_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::newRow("right button on Retrieve") << QStringLiteral("Panel2") << int(Qt::RightButton);
        QTest::newRow("middle button on Retrieve") << QStringLiteral("Panel2") << int(Qt::MiddleButton);
        QTest::newRow("right button on Send") << QStringLiteral("Panel3") << int(Qt::RightButton);
        QTest::newRow("middle button on Send") << QStringLiteral("Panel3") << int(Qt::MiddleButton);
        QTest::newRow("left button on the Retrieve icon") << QStringLiteral("Image4") << int(Qt::LeftButton);
        QTest::newRow("left button on the Send icon") << QStringLiteral("Image5") << int(Qt::LeftButton);
    }
    void onlyTheLeftButtonOnAHandleStartsAnything()
    {
        QFETCH(QString, target);
        QFETCH(int, button);
        TransferFixture t;
        QVERIFY(t.started);
        // Turns the row's name into a widget; any name not matched earlier falls through to
        // Image5.
        QWidget* widget = target == "Panel2" ? static_cast<QWidget*>(Form1->Panel2)
                          : target == "Panel3" ? static_cast<QWidget*>(Form1->Panel3)
                          : target == "Image4" ? static_cast<QWidget*>(Form1->Image4)
                                               : static_cast<QWidget*>(Form1->Image5);
        Form1->Memo1->SetText("PLAIN");
        Form1->Memo2->SetText("12345 ");
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));

        QTest::mousePress(widget, Qt::MouseButton(button));
        // Checked between press and release: even the press alone must not set an override cursor.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QTest::mouseRelease(widget, Qt::MouseButton(button));

        // Nothing at all is recorded, not even the click.
        QVERIFY(t.input.events.empty());
        QCOMPARE(Form1->Memo1->Text(), std::string("PLAIN"));
        QCOMPARE(Form1->Memo2->Text(), std::string("12345 "));
        QCOMPARE(clipboardText(), std::string("on the clipboard"));
        QVERIFY(mainWindowBack());
    }

    // The test posts a left press and release to Panel3 when the first click is recorded, as if
    // that click had landed on the handle. The recording must still be exactly one Send.
    void ourOwnClickOnTheHandleDoesNotStartASecondTransfer()
    {
        TransferFixture t;
        QVERIFY(t.started);
        Form1->Memo2->SetText("12345 ");
        QApplication::clipboard()->setText(QStringLiteral("x"));
        // Without a window manager nothing hides the handle: the click lands on it and arrives with the next events.
        bool clicked = false;
        // The flag limits the posting to the first recorded click, so the events it posts cannot
        // trigger another round of posting.
        t.input.onEvent = [&clicked](const std::string& event) {
            if (event != "click" || clicked)
                return;
            clicked = true;
            const QPoint centre = Form1->Panel3->rect().center();
            const QPoint global = Form1->Panel3->mapToGlobal(centre);
            // The press carries LeftButton as the held buttons and the release carries NoButton,
            // as a real release does.
            QCoreApplication::postEvent(Form1->Panel3, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(Form1->Panel3, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        };

        dragAndRelease(Form1->Panel3);
        // Delivers the posted press and release after the transfer has returned; a second transfer
        // started by them would add to the recording.
        QCoreApplication::processEvents();

        QCOMPARE(t.input.events, kSend);
        QVERIFY(mainWindowBack());
    }

    // If the release is over our own window, nothing is recorded. If the focus stays ours after
    // the click, only the click is recorded and no key follows.
    void keysGoOnlyToOtherPrograms_data()
    {
        QTest::addColumn<bool>("retrieve");
        QTest::addColumn<bool>("pointerOnOwn");
        QTest::addColumn<bool>("focusStaysOwn");
        QTest::addColumn<Events>("events");
        QTest::newRow("Send released over our own window") << false << true << false << Events{};
        QTest::newRow("Retrieve released over our own window") << true << true << false << Events{};
        QTest::newRow("Send, the other program keeps no focus") << false << false << true << Events{"click"};
        QTest::newRow("Retrieve, the other program keeps no focus") << true << false << true << Events{"click"};
    }
    void keysGoOnlyToOtherPrograms()
    {
        QFETCH(bool, retrieve);
        QFETCH(bool, pointerOnOwn);
        QFETCH(bool, focusStaysOwn);
        QFETCH(Events, events);
        TransferFixture t;
        QVERIFY(t.started);
        // These two fields control what the recording input reports about where the pointer is and
        // who keeps the focus.
        t.input.pointerOnOwn = pointerOnOwn;
        t.input.focusStaysOwn = focusStaysOwn;
        Form1->Memo1->SetText("PLAIN");
        Form1->Memo2->SetText("12345 ");
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));

        dragAndRelease(retrieve ? Form1->Panel2 : Form1->Panel3);

        QCOMPARE(t.input.events, events);
        QCOMPARE(Form1->Memo1->Text(), std::string("PLAIN"));
        QCOMPARE(Form1->Memo2->Text(), std::string("12345 "));
        QCOMPARE(clipboardText(), std::string("on the clipboard"));
        QVERIFY(mainWindowBack());
    }

    void pausesKeepTheProgramAnswering()
    {
        // While we wait, another program's paste asks us for the clipboard we own: the pause has to answer it.
        bool answered = false;
        // A zero-delay timer fires only when the event loop runs, so answered becomes true only if
        // the pause processes events while it waits.
        QTimer::singleShot(0, [&answered] { answered = true; });
        // Uses the real X11 input directly for 50 ms, without a fixture.
        X11SyntheticInput().pause(50);
        QVERIFY(answered);
    }

    void withoutAnXServerTheHandlesSaySo_data()
    {
        QTest::addColumn<bool>("retrieve");
        QTest::newRow("Send") << false;
        QTest::newRow("Retrieve") << true;
    }
    void withoutAnXServerTheHandlesSaySo()
    {
        QFETCH(bool, retrieve);
        TransferFixture t;
        QVERIFY(t.started);
        // The offscreen platform has no X server: the real input layer must find that out itself.
        SetSyntheticInput(nullptr);
        // With the recording input removed, the current input must report that it is unavailable.
        QVERIFY(!CurrentSyntheticInput().isAvailable());
        Form1->Memo1->SetText("PLAIN");
        Form1->Memo2->SetText("12345 ");
        QApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        // Collects each message box as it is shown, so the test runs without a user and can count
        // and read them.
        MsgBoxAnswerer answers;

        dragAndRelease(retrieve ? Form1->Panel2 : Form1->Panel3);

        QCOMPARE(answers.shown.size(), size_t(1));
        QCOMPARE(answers.shown[0].mode, 1);
        // The message must mention X11; if not, the whole text is printed with the failure.
        QVERIFY2(answers.shown[0].text.find("X11") != std::string::npos, answers.shown[0].text.c_str());
        QCOMPARE(Form1->Memo1->Text(), std::string("PLAIN"));
        QCOMPARE(Form1->Memo2->Text(), std::string("12345 "));
        QCOMPARE(clipboardText(), std::string("on the clipboard"));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(mainWindowBack());
        // The rest of the program goes on: the same handle works again.
        dragAndRelease(retrieve ? Form1->Panel2 : Form1->Panel3);
        // The second press shows a second message, so the first failure left the handle usable.
        QCOMPARE(answers.shown.size(), size_t(2));
    }
};

QTEST_MAIN(TransferTest)
#include "transfer_test.moc"
