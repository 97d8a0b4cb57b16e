// The drag cursor: the sight from "System/Sight.cur" shows from the press on a handle to its release; a missing or
// unreadable file leaves the default cursor and the transfer works the same.
#include "DragCursor.h"
#include "Memo.h"
#include "TransferFixture.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

namespace {

// The tests take the application's override cursor as the drag cursor; null means no override is
// set and the default cursor shows.
const QCursor* dragCursor()
{
    return QGuiApplication::overrideCursor();
}

} // namespace

// Each test builds its own TransferFixture, so every case starts with fresh windows, a fresh
// program folder and a freshly copied Sight.cur.
class DragCursorTest : public QObject {
    Q_OBJECT
private slots:
    // Loads the built file directly, without windows.
    void theCursorFileIsASightAimedAtItsCentre()
    {
        const std::optional<QCursor> cursor = LoadCursorFile(OTP_BUILT_PROGRAM_DIR "/System/Sight.cur");
        QVERIFY(cursor.has_value());
        QCOMPARE(cursor->shape(), Qt::BitmapCursor);
        QCOMPARE(cursor->pixmap().size(), QSize(32, 32));
        QCOMPARE(cursor->hotSpot(), QPoint(16, 16));
        const QImage image = cursor->pixmap().toImage();
        // An opaque centre pixel and a clear corner: the sight shows at its hot spot and not
        // across the whole square.
        QVERIFY(qAlpha(image.pixel(16, 16)) == 255);  // the aiming point shows
        QVERIFY(qAlpha(image.pixel(0, 0)) == 0);      // the corners are clear
    }

    void unreadableFilesGiveNoCursor_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("not a picture") << QByteArray("OTP 101\r\n12345 67890\r\n") << true;
        QTest::newRow("cut-off header") << QByteArray("\0\0\2\0\1\0 ", 7) << true;
    }
    // The load is checked twice: the loader refuses the file, and a press and release on the send
    // handle still records the "V down" event without any override cursor.
    void unreadableFilesGiveNoCursor()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        TransferFixture t;
        QVERIFY(t.started);
        // The fixture copied the built cursor in, so it is removed first; the "missing" row then
        // has no file and the others write their own.
        QFile::remove(QString::fromStdString(t.program.path("System/Sight.cur")));
        if (exists)
            t.program.writeFile("System/Sight.cur", content.toStdString());
        QVERIFY(!LoadCursorFile(t.program.path("System/Sight.cur")).has_value());

        // Text in Memo2 and on the clipboard, so the transfer has something to work on while no
        // cursor shows.
        Form1->Memo2->SetText("12345 ");
        QApplication::clipboard()->setText(QStringLiteral("x"));
        QTest::mousePress(Form1->Panel3, Qt::LeftButton);
        QVERIFY(dragCursor() == nullptr);
        QTest::mouseRelease(Form1->Panel3, Qt::LeftButton);
        QVERIFY(dragCursor() == nullptr);
        // The recorded input proves the transfer ran even though the sight could not load.
        QVERIFY(std::find(t.input.events.begin(), t.input.events.end(), "V down") != t.input.events.end());
    }

    void theSightShowsFromPressToRelease_data()
    {
        QTest::addColumn<bool>("retrieve");
        QTest::newRow("Send") << false;
        QTest::newRow("Retrieve") << true;
    }
    // Covers both handles, Panel3 for Send and Panel2 for Retrieve.
    void theSightShowsFromPressToRelease()
    {
        QFETCH(bool, retrieve);
        TransferFixture t;
        QVERIFY(t.started);
        QFrame* handle = retrieve ? Form1->Panel2 : Form1->Panel3;
        // Emptied, so the cursor checks run with no clipboard text.
        QApplication::clipboard()->clear();
        // Two drags in a row: the release must drop the sight so that the next press can set it
        // again.
        for (int drag = 1; drag <= 2; ++drag) {
            QTest::mousePress(handle, Qt::LeftButton);
            QVERIFY2(dragCursor() != nullptr, drag == 1 ? "first drag" : "second drag");
            QCOMPARE(dragCursor()->shape(), Qt::BitmapCursor);
            QCOMPARE(dragCursor()->hotSpot(), QPoint(16, 16));
            QTest::mouseRelease(handle, Qt::LeftButton);
            QVERIFY(dragCursor() == nullptr);
        }
    }

    void aSecondPressBeforeTheReleaseStartsNothing()
    {
        TransferFixture t;
        QVERIFY(t.started);
        QTest::mousePress(Form1->Panel3, Qt::LeftButton);
        QFile::remove(QString::fromStdString(t.program.path("System/Sight.cur")));
        // Were the press handler still attached, it would find no file and drop the sight.
        QTest::mousePress(Form1->Panel3, Qt::LeftButton);
        // Still the sight from the first press: the second press loaded nothing.
        QVERIFY(dragCursor() != nullptr);
        QTest::mouseRelease(Form1->Panel3, Qt::LeftButton);
        QVERIFY(dragCursor() == nullptr);
    }

    // A release on Panel2 with no press before it.
    void aReleaseWithoutAPressRunsTheWholeRelease()
    {
        TransferFixture t;
        QVERIFY(t.started);
        QApplication::clipboard()->clear();
        QTest::mouseRelease(Form1->Panel2, Qt::LeftButton);
        // Exactly one event: the release alone records a single click.
        QCOMPARE(t.input.events, std::vector<std::string>{"click"});
        QVERIFY(dragCursor() == nullptr);
        // After the release the main window is visible and not minimized.
        QVERIFY(Form1->isVisible() && !Form1->isMinimized());
    }
};

QTEST_MAIN(DragCursorTest)
#include "drag_cursor_test.moc"
