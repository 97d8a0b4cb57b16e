// Encryption, decryption and the message text checks through the real main window.
#include "ErrorRecorder.h"
#include "GradientButton.h"
#include "Memo.h"
#include "MsgBoxAnswerer.h"
#include "PadMemo.h"
#include "PadText.h"
#include "ProgramFixture.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

/// The state a stop must leave alone: both live pads, both views and both files.
struct PadSnapshot {
    // The six strings are compared as one value. A stop that changes any pad, view or file makes
    // the snapshots differ.
    std::string liveSend, liveReceive, viewSend, viewReceive, fileSend, fileReceive;
    // Reads the global forms, so it can only be built after program.start() has created them.
    explicit PadSnapshot(const ProgramFixture& program)
        : liveSend(OTPForm2->SendOTPRE1->Text())
        , liveReceive(OTPForm2->ReceiveOTPRE1->Text())
        , viewSend(Form1->DisplaySendOTPRE1->Text())
        , viewReceive(Form1->DisplayReceiveOTPRE1->Text())
        , fileSend(program.readFile("OTP/sotpfile.txt"))
        , fileReceive(program.readFile("OTP/rotpfile.txt"))
    {
    }
    // The defaulted comparison compares all six members.
    bool operator==(const PadSnapshot&) const = default;
};

std::string clipboardText()
{
    return QApplication::clipboard()->text().toStdString();
}

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    // The send and receive pads are the same, so the page used for encryption is the one
    // decryption expects. Each side ends up without its first page, in the live pad, the display
    // and the file.
    void encryptThenDecryptGivesTheMessageBackAndUsesThePagesOnce()
    {
        const std::string pad = MakePad(101, 4);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        ErrorRecorder errors;
        MsgBoxAnswerer answers;

        // Digits in the message are marked with # in the top window when encrypting, and
        // decryption gives them back without the marks.
        Form1->Memo1->SetText("CALL 0930 AT DOCK 4.");
        Form1->EncryptEB1->click();
        QVERIFY(answers.shown.empty());
        QVERIFY2(errors.messages.empty(), errors.messages.empty() ? "" : errors.messages[0].c_str());
        QCOMPARE(Form1->Memo1->Text(), std::string("CALL #0930# AT DOCK #4#."));
        const std::string cipher = Form1->Memo2->Text();
        QCOMPARE(clipboardText(), cipher);
        // The cipher ends with the page indicator, page 101 followed by "00", and then the only CR
        // LF.
        QVERIFY(cipher.ends_with("10100\r\n"));
        QCOMPARE(OTPForm2->SendOTPRE1->Text(), PadPages(pad, 1, 3));
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), PadPages(pad, 1, 3));
        // The used page leaves the file at once, not only when the program closes.
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), PadPages(pad, 1, 3));

        // The top window is cleared first, so decryption does not ask whether to clear it.
        Form1->Memo1->Clear();
        Form1->DecryptEB1->click();
        QVERIFY(answers.shown.empty());
        QCOMPARE(Form1->Memo1->Text(), std::string("CALL 0930 AT DOCK 4."));
        // After a good decryption the bottom window is empty.
        QVERIFY(Form1->Memo2->Text().empty());
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), PadPages(pad, 1, 3));
        QCOMPARE(Form1->DisplayReceiveOTPRE1->Text(), PadPages(pad, 1, 3));
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), PadPages(pad, 1, 3));

        // Closing the program must not write the used pages back into either file.
        QVERIFY(Form1->close());
        QCOMPARE(program.readFile("OTP/sotpfile.txt"), PadPages(pad, 1, 3));
        QCOMPARE(program.readFile("OTP/rotpfile.txt"), PadPages(pad, 1, 3));
    }

    void cipherTextFormatOnTheClipboard_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::newRow("1 page") << 1;
        QTest::newRow("2 pages") << 2;
        QTest::newRow("11 pages") << 11;
    }
    void cipherTextFormatOnTheClipboard()
    {
        QFETCH(int, pageCount);
        // The pad has one page more than is used, because the last page is never used for
        // encryption. The receive pad stays empty, since only encryption runs here.
        ProgramFixture program({.sendPad = MakePad(7, pageCount + 1), .receivePad = std::string()});
        QVERIFY(program.start());
        // Each "E" codes as one digit: 100 of them fill one page exactly.
        Form1->Memo1->SetText(std::string(static_cast<std::size_t>(100 * pageCount), 'E'));
        Form1->EncryptEB1->click();
        const std::string text = clipboardText();
        QCOMPARE(text, Form1->Memo2->Text());
        QVERIFY(text.ends_with("00700\r\n"));
        // The only CR LF is the final one. Lines inside the cipher end with a lone CR.
        QCOMPARE(text.find("\r\n"), text.size() - 2);
        const std::string body = text.substr(0, text.size() - 2);
        const int digits = 100 * pageCount;
        // A line holds 55 digits, which is eleven groups of five. For 1 page, 100 digits give one
        // full line and 45 / 5 = 9 groups, so the body is 11*6 + 1 + 9*6 + 5 = 126 characters. For
        // 11 pages, 1100 digits give 20 full lines and no remainder.
        const int fullLines = digits / 55;
        const int lastGroups = (digits % 55) / 5;
        // Full lines: eleven groups each followed by a blank, the last blank followed by a lone CR.
        std::string expected;
        for (int line = 0; line < fullLines; ++line) {
            for (int group = 0; group < 11; ++group)
                expected += "ddddd ";
            expected += '\r';
        }
        for (int group = 0; group < lastGroups; ++group)
            expected += "ddddd ";
        expected += "00700";
        std::string shape = body;
        // Every digit except the last five is turned into 'd', so the indicator is compared
        // literally.
        for (std::size_t i = 0; i + 5 < shape.size(); ++i)
            if (shape[i] >= '0' && shape[i] <= '9')
                shape[i] = 'd';
        QCOMPARE(shape, expected);
        if (pageCount == 1)
            QCOMPARE(body.size(), size_t(126));
        if (pageCount == 11)
            QVERIFY(body.ends_with("\r00700"));
    }

    // The answer column is the queued message-box reply, 1 for Yes and 2 for No. shown and error
    // give the single expected box text or recorded error, and empty means none.
    void encryptionStopsLeaveThePadsAlone_data()
    {
        QTest::addColumn<QByteArray>("memo1");
        QTest::addColumn<QByteArray>("memo2");
        QTest::addColumn<QByteArray>("sendPad");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QByteArray>("error");
        const QByteArray twoPages = QByteArray::fromStdString(MakePad(101, 2));
        QByteArray damaged = twoPages;
        damaged[12] = 'X';  // a letter in the first key line
        QByteArray noNumber = twoPages;
        // The header keeps its form but has no page number to convert.
        noNumber.replace("OTP 101", "OTP ABC");
        QTest::newRow("only blanks and breaks") << QByteArray(" \r\n ") << QByteArray() << twoPages << 1
                                                << QByteArray("C>No text data to encrypt in top window!") << QByteArray();
        QTest::newRow("invalid characters, No") << QByteArray("A!B") << QByteArray() << twoPages << 2
                                                << QByteArray("Invalid OTP character(s) in text.  Auto correct?")
                                                << QByteArray();
        // The bottom window is not empty, so the program asks whether to clear it. Answering No
        // stops the encryption.
        QTest::newRow("bottom window kept") << QByteArray("AB") << QByteArray("1") << twoPages << 2
                                            << QByteArray("C*Clear bottom window?") << QByteArray();
        QTest::newRow("empty send pad") << QByteArray("AB") << QByteArray() << QByteArray() << 1
                                        << QByteArray("C>OTP - not enough numbers in pad.  Create new pad.")
                                        << QByteArray();
        // A one-page pad is not enough, because its only page is the last one.
        QTest::newRow("last page is never used") << QByteArray("AB") << QByteArray()
                                                 << QByteArray::fromStdString(MakePad(101, 1)) << 1
                                                 << QByteArray("C>OTP - not enough numbers.  Create new pad.")
                                                 << QByteArray();
        // The damaged key and the missing number fail in integer conversion. They show up as
        // recorded errors, not as message boxes.
        QTest::newRow("damaged key line") << QByteArray("AB") << QByteArray() << damaged << 1 << QByteArray()
                                          << QByteArray("\"X\" is an invalid integer");
        QTest::newRow("header without a number") << QByteArray("AB") << QByteArray() << noNumber << 1
                                                 << QByteArray() << QByteArray("\"\" is an invalid integer");
    }
    // Each stop must leave the pads, views, files and clipboard as they were. The clipboard is set
    // to "before" so that any write to it would show.
    void encryptionStopsLeaveThePadsAlone()
    {
        QFETCH(QByteArray, memo1);
        QFETCH(QByteArray, memo2);
        QFETCH(QByteArray, sendPad);
        QFETCH(int, answer);
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, error);
        ProgramFixture program({.sendPad = sendPad.toStdString(), .receivePad = MakePad(101, 2)});
        QVERIFY(program.start());
        Form1->Memo1->SetText(memo1.toStdString());
        Form1->Memo2->SetText(memo2.toStdString());
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const PadSnapshot before(program);
        MsgBoxAnswerer answers;
        answers.Queue(answer);
        ErrorRecorder errors;
        Form1->EncryptEB1->click();
        if (shown.isEmpty())
            QVERIFY(answers.shown.empty());
        else
            QCOMPARE(answers.Texts(), std::vector<std::string>{shown.toStdString()});
        if (error.isEmpty())
            QVERIFY(errors.messages.empty());
        else
            QCOMPARE(errors.messages, std::vector<std::string>{error.toStdString()});
        QVERIFY(PadSnapshot(program) == before);
        QCOMPARE(clipboardText(), std::string("before"));
        // After a No, the bottom window keeps its text.
        if (answer == 2)
            QCOMPARE(Form1->Memo2->Text(), memo2.toStdString());
    }

    // The receive pad starts at firstPage. memo2After is what the bottom window holds after the
    // stop. Rows stopped at the page check show the text with its CR LF removed. Rows that passed
    // that check have also lost their five-digit indicator.
    void decryptionStops_data()
    {
        QTest::addColumn<QByteArray>("memo2");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QByteArray>("memo1After");
        QTest::addColumn<QByteArray>("memo2After");
        QTest::addColumn<int>("firstPage");
        const QString clearTop = QStringLiteral("C*Clear top window?");
        // 200 digits need two pages, but a two-page pad gives only one, because its last page is
        // never used.
        const QByteArray twoHundred(200, '1');
        QTest::newRow("nothing to decrypt")
            << QByteArray(" \r\n") << 1 << QStringList{QStringLiteral("C>No OTP data to decrypt in bottom window!")}
            << QByteArray() << QByteArray("X") << QByteArray(" \r\n") << 123;
        // Answering No to clearing the top window stops before anything else, and "X" stays.
        QTest::newRow("top window kept") << QByteArray("12300") << 2 << QStringList{clearTop} << QByteArray()
                                         << QByteArray("X") << QByteArray("12300") << 123;
        // The indicator names page 124, but the receive pad starts at 123.
        QTest::newRow("other page")
            << QByteArray("11111 \r\n12400") << 1
            << QStringList{clearTop, QStringLiteral("OTP 124 key for this message not found or out of sequence.")}
            << QByteArray() << QByteArray() << QByteArray("11111 12400") << 123;
        QTest::newRow("indicator not a number")
            << QByteArray("1A300") << 1
            << QStringList{clearTop, QStringLiteral("OTP ??? key for this message not found or out of sequence.")}
            << QByteArray() << QByteArray() << QByteArray("1A300") << 123;
        QTest::newRow("pad too short: the last page is never used")
            << twoHundred + "12300" << 1
            << QStringList{clearTop, QStringLiteral("OTP - not enough numbers.  Note able to decrypt message.")}
            << QByteArray() << QByteArray() << twoHundred << 123;
        // The letter gets past the page check and fails in integer conversion. The indicator is
        // already gone from the bottom window.
        QTest::newRow("letter among the digits")
            << QByteArray(99, '1') + "A12300" << 1 << QStringList{clearTop}
            << QByteArray("\"A\" is an invalid integer") << QByteArray() << QByteArray(99, '1') + "A" << 123;
        // A text made from a page below 1000 names its page also against a pad past page 999.
        QTest::newRow("five-digit indicator against page 1001")
            << QByteArray("12345 67890 10100") << 1
            << QStringList{clearTop, QStringLiteral("OTP 101 key for this message not found or out of sequence.")}
            << QByteArray() << QByteArray() << QByteArray("12345 67890 10100") << 1001;
        // The same against a pad past page 999 when the blank before the indicator is gone: the last cipher digit
        // (1) and the five-digit indicator read as six digits would name that pad's page.
        const QByteArray ninetyNine(99, '5');
        // 99 fives plus the 1 make 100 cipher digits, one page. That leaves "23400" as a
        // five-digit indicator for page 234.
        QTest::newRow("page 234 without blanks against page 1234")
            << ninetyNine + "123400" << 1
            << QStringList{clearTop, QStringLiteral("OTP 234 key for this message not found or out of sequence.")}
            << QByteArray() << QByteArray() << ninetyNine + "123400" << 1234;
        // 19 groups, with a lone CR after the eleventh as in the program's own line layout. With
        // "55551" that makes 20 groups, or 100 digits.
        QByteArray groups;
        for (int group = 0; group < 19; ++group)
            groups += group == 10 ? "55555 \r" : "55555 ";
        QTest::newRow("page 234 with a CR LF before its indicator against page 1234")
            << groups + "55551\r\n23400" << 1
            << QStringList{clearTop, QStringLiteral("OTP 234 key for this message not found or out of sequence.")}
            << QByteArray() << QByteArray() << groups + "5555123400" << 1234;
        // Page 1 is written as "00100". With the cipher's last 1 in front, it would read "100100",
        // which is page 1001, so the message must name 001.
        QTest::newRow("page 1 without blanks against page 1001")
            << ninetyNine + "100100" << 1
            << QStringList{clearTop, QStringLiteral("OTP 001 key for this message not found or out of sequence.")}
            << QByteArray() << QByteArray() << ninetyNine + "100100" << 1001;
        // After a blank, all six digits form the indicator, so the page is 1235, one past the
        // pad's 1234.
        QTest::newRow("six-digit indicator of another page against page 1234")
            << QByteArray("12345 123500") << 1
            << QStringList{clearTop, QStringLiteral("OTP 1235 key for this message not found or out of sequence.")}
            << QByteArray() << QByteArray() << QByteArray("12345 123500") << 1234;
    }
    // The top window holds "X", so any decryption that gets past the empty check asks first
    // whether to clear it.
    void decryptionStops()
    {
        QFETCH(QByteArray, memo2);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(QByteArray, error);
        QFETCH(QByteArray, memo1After);
        QFETCH(QByteArray, memo2After);
        QFETCH(int, firstPage);
        ProgramFixture program({.sendPad = MakePad(123, 2), .receivePad = MakePad(firstPage, 2)});
        QVERIFY(program.start());
        Form1->Memo1->SetText("X");
        Form1->Memo2->SetText(memo2.toStdString());
        const PadSnapshot before(program);
        MsgBoxAnswerer answers;
        answers.Queue(answer);
        ErrorRecorder errors;
        Form1->DecryptEB1->click();
        std::vector<std::string> expected;
        for (const QString& text : shown)
            expected.push_back(text.toStdString());
        // The whole ordered list of boxes is compared, not just the last one.
        QCOMPARE(answers.Texts(), expected);
        if (error.isEmpty())
            QVERIFY(errors.messages.empty());
        else
            QCOMPARE(errors.messages, std::vector<std::string>{error.toStdString()});
        QVERIFY(PadSnapshot(program) == before);
        QCOMPARE(Form1->Memo1->Text(), memo1After.toStdString());
        QCOMPARE(Form1->Memo2->Text(), memo2After.toStdString());
    }

    void cipherTextPassedThroughOtherProgramsDecryptsTheSame_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("untouched") << 0;
        QTest::newRow("CR LF line ends") << 1;
        QTest::newRow("extra blanks and lone CRs") << 2;
        QTest::newRow("blanks, breaks and a tab around it") << 3;
    }
    void cipherTextPassedThroughOtherProgramsDecryptsTheSame()
    {
        QFETCH(int, variant);
        const std::string pad = MakePad(101, 4);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        Form1->Memo1->SetText(std::string(120, 'A') + " 42");
        Form1->EncryptEB1->click();
        std::string cipher = Form1->Memo2->Text();
        // The final CR LF is dropped, so the changes below only touch the cipher itself.
        cipher.resize(cipher.size() - 2);
        std::string changed;
        for (char c : cipher) {
            // Variant 1 turns lone CRs into CR LF. Variant 2 puts extra blanks and a lone CR after
            // every blank. Variant 3 wraps the text in blanks, breaks and tabs.
            if (variant == 1 && c == '\r')
                changed += "\r\n";
            else if (variant == 2 && c == ' ')
                changed += "  \r";
            else
                changed += c;
        }
        if (variant == 3)
            changed = " \r\n\t " + changed + " \r\n\t";
        Form1->Memo1->Clear();
        Form1->Memo2->SetText(changed);
        ErrorRecorder errors;
        Form1->DecryptEB1->click();
        QVERIFY(errors.messages.empty());
        QCOMPARE(Form1->Memo1->Text(), std::string(120, 'A') + " 42");
        // Two pages are gone from the receive pad, matching what the encryption used.
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), PadPages(pad, 2, 2));
    }

    // The receive pad starts at page 1234. The first click reads the text with its CR LF. The
    // second reads the joined "...5555123400" that the first left behind, where 19*5 + 5 = 100
    // digits come before "23400", so both clicks name page 234.
    void aMismatchReadAgainFromTheJoinedTextNamesTheSamePage()
    {
        // The joined text no longer shows the line break before the indicator; its whole page of digits tells.
        QByteArray groups;
        for (int group = 0; group < 19; ++group)
            groups += group == 10 ? "55555 \r" : "55555 ";
        ProgramFixture program({.sendPad = MakePad(123, 2), .receivePad = MakePad(1234, 3)});
        QVERIFY(program.start());
        Form1->Memo2->SetText((groups + "55551\r\n23400").toStdString());
        const PadSnapshot before(program);
        MsgBoxAnswerer answers;
        Form1->DecryptEB1->click();
        Form1->DecryptEB1->click();
        const std::string notFound = "OTP 234 key for this message not found or out of sequence.";
        QCOMPARE(answers.Texts(), (std::vector<std::string>{notFound, notFound}));
        QVERIFY(PadSnapshot(program) == before);
    }

    void pastPage999CipherTextPassedThroughOtherProgramsDecrypts_data()
    {
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<int>("variant");
        // Pages 1000 and 1234 give six-digit indicators, "100000" and "123400".
        for (const int page : {1000, 1234}) {
            const QByteArray name = QByteArray::number(page);
            QTest::newRow(name + ", untouched") << page << 0;
            QTest::newRow(name + ", without blanks") << page << 1;
            QTest::newRow(name + ", CR LF before the indicator") << page << 2;
            QTest::newRow(name + ", without blanks, CR LF before the indicator") << page << 3;
        }
    }
    void pastPage999CipherTextPassedThroughOtherProgramsDecrypts()
    {
        QFETCH(int, firstPage);
        QFETCH(int, variant);
        const std::string pad = MakePad(firstPage, 3);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        Form1->Memo1->SetText("HELLO");
        Form1->EncryptEB1->click();
        std::string cipher = Form1->Memo2->Text();
        cipher.resize(cipher.size() - 2);
        // For a four-digit page, the last seven characters are a blank, the page and "00".
        QCOMPARE(cipher.substr(cipher.size() - 7), " " + std::to_string(firstPage) + "00");
        // Variants 2 and 3 replace the blank before the indicator with CR LF. The odd variants
        // remove every blank.
        if (variant >= 2)
            cipher.replace(cipher.size() - 7, 1, "\r\n");
        if (variant % 2 == 1)
            std::erase(cipher, ' ');
        Form1->Memo1->Clear();
        Form1->Memo2->SetText(cipher);
        MsgBoxAnswerer answers;
        ErrorRecorder errors;
        Form1->DecryptEB1->click();
        QVERIFY(answers.shown.empty());
        QVERIFY(errors.messages.empty());
        QCOMPARE(Form1->Memo1->Text(), std::string("HELLO"));
        // Exactly one page is used, whatever the spacing.
        QCOMPARE(OTPForm2->ReceiveOTPRE1->Text(), PadPages(pad, 1, 2));
    }

    void failedSaveAfterEncryptionStopsBeforeTheClipboard()
    {
        const std::string pad = MakePad(101, 3);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        // Removing the OTP folder makes the save after encryption fail. That gives exactly one
        // error, and the clipboard is left untouched.
        QVERIFY(QDir(QString::fromStdString(program.path("OTP"))).removeRecursively());
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Form1->Memo1->SetText("HELLO");
        ErrorRecorder errors;
        Form1->EncryptEB1->click();
        QCOMPARE(errors.messages.size(), size_t(1));
        QCOMPARE(clipboardText(), std::string("before"));
    }

    void typedKeysAreFilteredAndUpperCased()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        TMemo* memo = Form1->Memo1;
        // "!", "%" and ";" are dropped and the letters are upper-cased.
        QTest::keyClicks(memo, QStringLiteral("ab!%;c"));
        QCOMPARE(memo->Text(), std::string("ABC"));
        // Backspace removes the C. With the caret at 0, the Delete below removes the A.
        QTest::keyClick(memo, Qt::Key_Backspace);
        // X11 gives Delete the text DEL; it deletes, is not filtered and never lands in the text.
        memo->SetSelStart(0);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(memo, &del);
        QCOMPARE(memo->Text(), std::string("B"));
        // The typed "a" goes in front of the B, and SetSelStart(2) moves the caret to the end
        // before the break.
        QTest::keyClicks(memo, QStringLiteral("a"));
        memo->SetSelStart(2);
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("d"));
        QCOMPARE(memo->Text(), std::string("AB\r\nD"));
        QApplication::clipboard()->setText(QStringLiteral("XYZ"));
        // Ctrl+V, Shift+Insert and Ctrl+X all leave the top window unchanged. Ctrl+C still copies,
        // in the CR LF form.
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(memo->Text(), std::string("AB\r\nD"));
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboardText(), std::string("AB\r\nD"));
    }

    void otherWaysIntoTheTopWindowAreFilteredOrClosed()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        TMemo* memo = Form1->Memo1;
        QApplication::clipboard()->setText(QStringLiteral("xyz!"));
        QTest::keyClicks(memo, QStringLiteral("AB"));

        // Undo and redo would bring back text past the filter; Ctrl+Z and Ctrl+Y are control characters too.
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo->Text(), std::string("AB"));

        // Only ASCII letters are upper-cased: a sharp s is no message character.
        QTest::keyClicks(memo, QStringLiteral("ß"));
        QCOMPARE(memo->Text(), std::string("AB"));

        // An input method's commit passes the same filter, character by character.
        QInputMethodEvent commit;
        // The c is upper-cased, and the "!" and the accented letter are dropped.
        commit.setCommitString(QStringLiteral("c!dé"));
        QApplication::sendEvent(memo, &commit);
        QCOMPARE(memo->Text(), std::string("ABCD"));

        // Drops do nothing (the middle-click paste of the selection is shut the same way where X11 offers one).
        QMimeData dropped;
        dropped.setText(QStringLiteral("ZZ"));
        // The drag enter comes first and then the drop at the same point, both sent to the
        // viewport.
        QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        QDropEvent drop(QPointF(20, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &drop);
        QCOMPARE(memo->Text(), std::string("ABCD"));
        // Only checked where the platform has a selection clipboard.
        if (QApplication::clipboard()->supportsSelection()) {
            QApplication::clipboard()->setText(QStringLiteral("zz"), QClipboard::Selection);
            QTest::mouseClick(memo->viewport(), Qt::MiddleButton, {}, QPoint(20, 10));
            QCOMPARE(memo->Text(), std::string("ABCD"));
        }

        // Shift+Enter is a plain line break; Tab moves the focus on.
        QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(memo->Text(), std::string("ABCD\r\n"));
        // The trailing CR LF does not start a second line.
        QCOMPARE(memo->LineCount(), 1);
        QTest::keyClick(memo, Qt::Key_Tab);
        QCOMPARE(memo->Text(), std::string("ABCD\r\n"));
    }

    void theFirstActivationNeverBringsUsedPagesBack()
    {
        const std::string pad = MakePad(101, 3);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        Form1->Memo1->SetText("HELLO");
        Form1->EncryptEB1->click();
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), PadPages(pad, 1, 2));
        // The window system's activation may come late; the refill from the files must not come with it.
        QEvent activate(QEvent::WindowActivate);
        // A synthetic activation after encryption must not reload the pads from the files.
        QApplication::sendEvent(Form1, &activate);
        QCOMPARE(Form1->DisplaySendOTPRE1->Text(), PadPages(pad, 1, 2));
        QCOMPARE(OTPForm2->SendOTPRE1->Text(), PadPages(pad, 1, 2));
    }

    void longestMessageRoundTrip()
    {
        // 10000 characters of two digits each: 200 pages, a key of 20000 digits in the hidden key field.
        const std::string pad = MakePad(1, 201);
        ProgramFixture program({.sendPad = pad, .receivePad = pad});
        QVERIFY(program.start());
        const std::string message(10000, 'Z');
        Form1->Memo1->SetText(message);
        ErrorRecorder errors;
        Form1->EncryptEB1->click();
        QVERIFY(errors.messages.empty());
        // 10000 characters at two digits each make 20000 key digits.
        QCOMPARE(Form1->Key1->text().size(), qsizetype(20000));
        QVERIFY(Form1->Memo2->Text().ends_with("00100\r\n"));
        Form1->Memo1->Clear();
        Form1->DecryptEB1->click();
        QVERIFY(errors.messages.empty());
        QCOMPARE(Form1->Memo1->Text(), message);
        QCOMPARE(OTPForm2->ReceiveOTPRE1->LineCount(), 6);
    }

    // Answer 1 is Yes to auto-correct and 2 is No. asked says whether the question is expected at
    // all.
    void pasteCheck_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("valid text is upper-cased") << QStringLiteral("Meet at 10") << 1 << false
                                                   << QByteArray("MEET AT 10");
        QTest::newRow("invalid, Yes") << QStringLiteral("A!!B") << 1 << true << QByteArray("AB");
        QTest::newRow("invalid, No") << QStringLiteral("A!!B") << 2 << true << QByteArray("A!!B");
        // On Yes, the CR LF becomes a blank.
        QTest::newRow("two lines, Yes") << QStringLiteral("AB\r\nCD") << 1 << true << QByteArray("AB CD");
        // When every character is invalid, Yes leaves an empty window.
        QTest::newRow("only percent signs, Yes") << QStringLiteral("%%%") << 1 << true << QByteArray();
        // The accented letters are dropped and only the plain T stays.
        QTest::newRow("accented letter, Yes") << QStringLiteral("\u00e9T\u00c9") << 1 << true << QByteArray("T");
    }
    void pasteCheck()
    {
        QFETCH(QString, pasted);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QByteArray, result);
        ProgramFixture program;
        QVERIFY(program.start());
        QApplication::clipboard()->setText(pasted);
        MsgBoxAnswerer answers;
        answers.Queue(answer);
        // The paste is started through the Paste1 action, not through keys.
        Form1->Paste1->trigger();
        const std::vector<std::string> question{"Invalid OTP character(s) in pasted text.  Auto correct?"};
        QCOMPARE(answers.Texts(), asked ? question : std::vector<std::string>());
        QCOMPARE(Form1->Memo1->Text(), result.toStdString());
        QVERIFY(!Form1->PasteInProgress);
        // After a corrected paste the caret sits at the end of the result.
        if (asked && answer == 1)
            QCOMPARE(Form1->Memo1->textCursor().position(), int(result.size()));
    }

    // The first paste, answered No, leaves "A!". The second paste is valid on its own, but the
    // question comes again, and Yes also removes the earlier "!", which gives "AB".
    void afterNoTheNextPasteAsksAgain()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        MsgBoxAnswerer answers;
        QApplication::clipboard()->setText(QStringLiteral("A!"));
        answers.Queue(2);
        Form1->Paste1->trigger();
        QApplication::clipboard()->setText(QStringLiteral("B"));
        answers.Queue(1);
        Form1->Paste1->trigger();
        QCOMPARE(answers.shown.size(), size_t(2));
        QCOMPARE(Form1->Memo1->Text(), std::string("AB"));
    }

    // With nothing on the clipboard, the paste inserts nothing and stays in progress.
    void pasteWithoutTextLeavesThePasteOpen()
    {
        ProgramFixture program;
        QVERIFY(program.start());
        QApplication::clipboard()->clear();
        MsgBoxAnswerer answers;
        Form1->Paste1->trigger();
        QVERIFY(Form1->Memo1->Text().empty());
        QVERIFY(Form1->PasteInProgress);
        answers.Queue(2);
        // The next typed key passes unfiltered and its change is checked as pasted text.
        QTest::keyClicks(Form1->Memo1, QStringLiteral("!"));
        QCOMPARE(Form1->Memo1->Text(), std::string("!"));
        QCOMPARE(answers.shown.size(), size_t(1));
        QVERIFY(!Form1->PasteInProgress);
    }
};

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
