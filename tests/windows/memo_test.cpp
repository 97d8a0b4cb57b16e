// The memo's text model: CR LF lines, lone CRs kept through the document and the clipboard, the length limit.
#include "Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>

// Each slot builds its own TMemo and checks it only through Text, Line, LineCount and the
// clipboard, so the CR LF byte form of the text is what is compared, not the widget's own
// document.
class MemoTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the raw bytes, the expected line count and the expected first line. Only CR
    // LF ends a line, and a trailing CR LF adds no empty line: "A\r\nB" is two lines, and the pad
    // page with two CR LFs is also two.
    void textModel_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QByteArray>("line0");
        // No lines exist here, so the line0 column is never read for this row.
        QTest::newRow("empty text has no line") << QByteArray("") << 0 << QByteArray("");
        QTest::newRow("a lone break is one line") << QByteArray("\r\n") << 1 << QByteArray("");
        QTest::newRow("CR inside a line") << QByteArray("A\rB\r\n") << 1 << QByteArray("A\rB");
        QTest::newRow("two lines") << QByteArray("A\r\nB") << 2 << QByteArray("A");
        QTest::newRow("pad page") << QByteArray("OTP 101\r\n12345 67890 12345 67890\r\n") << 2
                                  << QByteArray("OTP 101");
        QTest::newRow("cipher text") << QByteArray("11111 22222 \r33333 00700\r\n") << 1
                                     << QByteArray("11111 22222 \r33333 00700");
        QTest::newRow("UTF-8 text") << QByteArray("\xC3\xA9T\xC3\xA9\r\n") << 1 << QByteArray("\xC3\xA9T\xC3\xA9");
    }
    void textModel()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, lineCount);
        QFETCH(QByteArray, line0);
        TMemo memo;
        memo.SetText(text.toStdString());
        // Text must give back exactly the bytes that went in, lone CRs and multi-byte characters
        // included.
        QCOMPARE(memo.Text(), text.toStdString());
        QCOMPARE(memo.LineCount(), lineCount);
        // Line(0) is only asked for when a line exists.
        if (lineCount > 0)
            QCOMPARE(memo.Line(0), line0.toStdString());
    }

    // Before the memo is first shown, Text, LineCount and Line all answer from the shared text
    // given to SetTextLater.
    void textSetForLaterIsTheTextFromTheStart()
    {
        const auto pad = std::make_shared<const std::string>("OTP 101\r\n12345 67890 12345 67890\r\n");
        TMemo read;
        read.SetTextLater(pad);
        QCOMPARE(read.LineCount(), 2);
        QCOMPARE(read.Line(1), std::string("12345 67890 12345 67890"));
        QCOMPARE(read.Text(), *pad);

        // Typing into a memo that was never shown works on its text, not on an empty document.
        TMemo typed;
        typed.SetTextLater(pad);
        // Three moves right from the start put the caret after "OTP". The plain memo keeps the
        // typed x in lower case.
        QTest::keyClick(&typed, Qt::Key_Right);
        QTest::keyClick(&typed, Qt::Key_Right);
        QTest::keyClick(&typed, Qt::Key_Right);
        QTest::keyClick(&typed, Qt::Key_X);
        QCOMPARE(typed.Line(0), std::string("OTPx 101"));

        TMemo replaced;
        replaced.SetTextLater(pad);
        // SetText after SetTextLater replaces the waiting text, so showing the memo must not bring
        // the pad back.
        replaced.SetText("OTP 555\r\n");
        QCOMPARE(replaced.Text(), std::string("OTP 555\r\n"));
        replaced.show();
        // The widget's own document uses '\n' where Text gives CR LF.
        QCOMPARE(replaced.toPlainText(), QStringLiteral("OTP 555\n"));

        TMemo shown;
        shown.resize(122, 249);
        shown.SetTextLater(pad);
        shown.show();
        QCOMPARE(shown.toPlainText(), QStringLiteral("OTP 101\n12345 67890 12345 67890\n"));
        // Once shown, a text for later is put in at once.
        shown.SetTextLater(std::make_shared<const std::string>("OTP 102\r\n"));
        QCOMPARE(shown.toPlainText(), QStringLiteral("OTP 102\n"));
    }

    void linesAndDeletion()
    {
        TMemo memo;
        // SetLines puts CR LF after every line, the last one too.
        memo.SetLines({"OTP 101", "1", "2", "OTP 102"});
        QCOMPARE(memo.Text(), std::string("OTP 101\r\n1\r\n2\r\nOTP 102\r\n"));
        memo.DeleteLine(0);
        QCOMPARE(memo.Lines(), (std::vector<std::string>{"1", "2", "OTP 102"}));
        // After the first deletion the lines are "1", "2", "OTP 102". Index 2 is the last line,
        // and the break after "2" stays.
        memo.DeleteLine(2);
        QCOMPARE(memo.Text(), std::string("1\r\n2\r\n"));
    }

    // The lone CRs go to the clipboard and come back as they are. LineCount 1 after the paste
    // shows that none of them became a line break.
    void loneCrSurvivesTheClipboard()
    {
        const std::string cipher = "11111 \r22222 \r00700\r\n";
        TMemo from;
        from.SetText(cipher);
        from.SelectAll();
        from.CopyToClipboard();
        QCOMPARE(QApplication::clipboard()->text().toStdString(), cipher);

        TMemo to;
        to.PasteFromClipboard();
        QCOMPARE(to.Text(), cipher);
        QCOMPARE(to.LineCount(), 1);
    }

    void pastedLineFeedsBecomeLineBreaks()
    {
        // Lone LFs from other programs become CR LF on paste. No break is added at the end.
        QApplication::clipboard()->setText(QStringLiteral("AB\nCD"));
        TMemo memo;
        memo.PasteFromClipboard();
        QCOMPARE(memo.Text(), std::string("AB\r\nCD"));
    }

    // The limit of 5 stops typing and pasting but not SetText.
    void lengthLimitHoldsForTypingAndPastingOnly()
    {
        TMemo memo;
        memo.SetMaxLength(5);
        memo.SetText("ABCDEFGH");  // the program's own text is not limited
        QCOMPARE(memo.Text(), std::string("ABCDEFGH"));
        memo.Clear();
        // Of nine keys, only the first five land.
        QTest::keyClicks(&memo, QStringLiteral("123456789"));
        QCOMPARE(memo.Text(), std::string("12345"));
        memo.Clear();
        // After "12", only 5 - 2 = 3 characters of the seven on the clipboard fit, which gives
        // "12ABC".
        memo.insertPlainText(QStringLiteral("12"));
        QApplication::clipboard()->setText(QStringLiteral("ABCDEFG"));
        memo.PasteFromClipboard();
        QCOMPARE(memo.Text(), std::string("12ABC"));
    }

    void caretPositionIsClampedToTheEnd()
    {
        TMemo memo;
        memo.SetText("ABC");
        // A position past the end is clamped to 3, the length of "ABC", and selects nothing.
        memo.SetSelStart(100000);
        QCOMPARE(memo.textCursor().position(), 3);
        QVERIFY(!memo.textCursor().hasSelection());
    }

    void shiftEnterBreaksTheLineLikeEnter()
    {
        TMemo memo;
        QTest::keyClicks(&memo, QStringLiteral("AB"));
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&memo, QStringLiteral("CD"));
        // Text shows CR LF, so Shift+Enter gives the same break as Enter.
        QCOMPARE(memo.Text(), std::string("AB\r\nCD"));

        // In read-only mode Enter changes nothing.
        memo.setReadOnly(true);
        QTest::keyClick(&memo, Qt::Key_Return);
        QCOMPARE(memo.Text(), std::string("AB\r\nCD"));
    }
};

// QTEST_MAIN creates the QApplication that the clipboard and key events need.
QTEST_MAIN(MemoTest)
#include "memo_test.moc"
