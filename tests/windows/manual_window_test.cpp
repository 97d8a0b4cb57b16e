// The manual-method window: the board, the signs in code order, the worked example and its arithmetic, and the
// way back to the main window.
#include "GradientButton.h"
#include "OTPCodec.h"
#include "OTPunit3.h"
#include "ProgramFixture.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Splitting on '\n' gives one element per line, and an empty last element if the text ends with a
// line break.
std::vector<std::string> memoLines()
{
    std::vector<std::string> lines;
    for (const QString& line : OTPForm3->Memo1->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

/// The digits of the text after the label, blanks kept.
std::string after(const std::string& line, const std::string& label)
{
    // Only the first occurrence of the label counts; with no label the result is empty.
    const std::size_t at = line.find(label);
    // after("OTP Key:  - 123", "OTP Key:  - ") gives "123"; everything after the label is kept,
    // blanks included.
    return at == std::string::npos ? std::string() : line.substr(at + label.size());
}

// Drops every non-digit: "79 0 0 2" gives "79002".
std::string digitsOnly(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

/// The character a board sign stands for.
char signChar(const std::string& sign)
{
    // Named signs map to their character; "(A)" gives 'A', a single character maps to itself, and
    // any other name gives '?', so such names share one key in a map.
    if (sign == "SPACE")
        return ' ';
    if (sign == "FIG#")
        return '#';
    if (sign == "CODE:")
        return ':';
    if (sign.size() == 3 && sign[0] == '(' && sign[2] == ')')
        return sign[1];
    return sign.size() == 1 ? sign[0] : '?';
}

/// Shows the window through the main window's "Pad" button and runs the action inside its modal showing.
void showManualWindow(const std::function<void()>& whileShown)
{
    // ran is checked after the click returns, proving the action ran inside the modal showing.
    bool ran = false;
    // With OTPForm3 as context the timer is dropped if the form is destroyed first; a zero delay
    // fires on the first turn of the modal loop.
    QTimer::singleShot(0, OTPForm3, [&] {
        ran = true;
        whileShown();
    });
    // Should the action not close the window, the test must still end.
    QTimer::singleShot(10000, OTPForm3, [] {
        if (OTPForm3->isVisible())
            OTPForm3->QDialog::done(QDialog::Rejected);
    });
    // The click returns only when the modal window has closed.
    Form1->Station1SB->click();
    // A failing QVERIFY here returns from this helper only; the calling test goes on.
    QVERIFY(ran);
}

} // namespace

class ManualWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so every test starts with the program
    // running.
    void init()
    {
        QVERIFY(m_program.start());
    }
    void cleanup()
    {
        // Stops the program after each test, so the next init starts from nothing.
        m_program.stop();
    }

    void exampleLinesWithTheirBlanks_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("afterText");
        const QString key = QString::fromLatin1(ManualExampleKey);
        const QString plain = QStringLiteral("79002 90629 07082 68439 06290 89111 00033 30008 99075 82919 92721");
        // The cipher is taken from the program's own thirteenth line, so this table checks layout
        // only; the next test checks the arithmetic.
        const QString cipher = QString::fromStdString(after(ManualExampleLines(ManualExampleKey)[12], "Enc Text:   "));
        const QString hyphens(65, QLatin1Char('-'));
        // before and after count the blanks around each line's text.
        const struct {
            int before;
            QString text;
            int after;
        } rows[] = {
            {5, QStringLiteral("MEET AT BRAVO AT 1030 HR."), 0},
            {84, QStringLiteral("code"), 0},
            {5, QStringLiteral("M  E E T    A T    B  R  A V  O    A T    #   1   0   3   0  #     H  R  .  :  book"), 0},
            {5, QStringLiteral("79 0 0 2 90 6 2 90 70 82 6 84 3 90 6 2 90 89 111 000 333 000 89 90 75 82 91 99 2721"), 0},
            {5, QString(), 0},
            {13, plain, 12},
            {4, QString(), 0},
            {4, QStringLiteral("Encode:"), 1},
            {4, QStringLiteral("Plain Text: ") + plain, 0},
            {4, QString(), 0},
            {4, QStringLiteral("OTP Key:  - ") + key, 0},
            {16, hyphens, 0},
            {4, QStringLiteral("Enc Text:   ") + cipher, 0},
            {5, QString(), 0},
            {4, QStringLiteral("Decode:"), 1},
            {4, QStringLiteral("Enc Text:   ") + cipher, 0},
            {4, QString(), 0},
            {4, QStringLiteral("OTP Key:  + ") + key, 0},
            {16, hyphens, 0},
            {4, QStringLiteral("Plain Text: ") + plain, 0},
        };
        int line = 0;
        for (const auto& row : rows) {
            ++line;
            QTest::addRow("line %d", line) << line << row.before << row.text << row.after;
        }
    }
    void exampleLinesWithTheirBlanks()
    {
        QFETCH(int, line);
        QFETCH(int, before);
        QFETCH(QString, text);
        QFETCH(int, afterText);
        const std::vector<std::string> lines = memoLines();
        QCOMPARE(lines.size(), size_t(20));
        // Row 6, for instance, expects 13 blanks, the plain groups, then 12 blanks.
        const QString expected = QString(before, QLatin1Char(' ')) + text + QString(afterText, QLatin1Char(' '));
        QCOMPARE(QString::fromStdString(lines[line - 1]), expected);
    }

    void cipherLinesAreThePlainDigitsMinusTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("the window's key") << QString::fromLatin1(ManualExampleKey);
        QTest::newRow("all zeros") << QStringLiteral("00000 00000 00000 00000 00000 00000 00000 00000 00000 00000 00000");
        QTest::newRow("all nines") << QStringLiteral("99999 99999 99999 99999 99999 99999 99999 99999 99999 99999 99999");
    }
    void cipherLinesAreThePlainDigitsMinusTheKey()
    {
        QFETCH(QString, key);
        // The lines are built from the given key, not from the window's text.
        const std::vector<std::string> lines = ManualExampleLines(key.toStdString());
        QCOMPARE(lines.size(), size_t(20));
        // Indexes 8, 10 and 12 are the encode block's plain text, key and cipher; 15, 17 and 19
        // are the decode block's.
        const std::string plain = digitsOnly(after(lines[8], "Plain Text: "));
        const std::string keyDigits = digitsOnly(after(lines[10], "OTP Key:  - "));
        const std::string cipher = digitsOnly(after(lines[12], "Enc Text:   "));
        QCOMPARE(after(lines[10], "OTP Key:  - "), key.toStdString());
        QCOMPARE(after(lines[17], "OTP Key:  + "), key.toStdString());
        QCOMPARE(lines[15], lines[12]);
        // 55 digits, eleven groups of five.
        QCOMPARE(plain.size(), size_t(55));
        QCOMPARE(cipher.size(), size_t(55));
        std::string decoded;
        for (std::size_t i = 0; i < 55; ++i) {
            // cipher = (plain - key) mod 10; the +10 keeps the difference, which lies between -9
            // and 9, nonnegative: plain 7, key 9 gives (7 - 9 + 10) % 10 = 8, and decoding gives
            // (8 + 9) % 10 = 7.
            QCOMPARE((plain[i] - keyDigits[i] + 10) % 10, cipher[i] - '0');
            decoded += static_cast<char>('0' + (cipher[i] - '0' + keyDigits[i] - '0') % 10);
        }
        QCOMPARE(decoded, digitsOnly(after(lines[19], "Plain Text: ")));
        QCOMPARE(lines[19], lines[8]);
        // The cipher keeps the plain text's groups; the hyphens stand under the key, first digit to last.
        QCOMPARE(after(lines[12], "Enc Text:   ").find_first_not_of("0123456789"), size_t(5));
        // The hyphen row begins under the key's first digit and ends under its last.
        QCOMPARE(lines[11].find('-'), lines[10].find_first_of("0123456789"));
        QCOMPARE(lines[11].find_last_of('-'), lines[10].find_last_of("0123456789"));
    }

    void aMalformedKeyIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("too short") << QStringLiteral("12345");
        QTest::newRow("a letter") << QStringLiteral("3821X 50946 12873 64520 97318 25067 41839 70652 18394 56207 83145");
        QTest::newRow("groups shifted") << QStringLiteral("382175 0946 12873 64520 97318 25067 41839 70652 18394 56207 83145");
    }
    void aMalformedKeyIsRefused()
    {
        QFETCH(QString, key);
        // Each malformed key must make ManualExampleLines throw std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ManualExampleLines(key.toStdString()));
    }

    void eachSignStandsOverItsBoardCode()
    {
        // Maps each sign's character to its code; a character seen twice keeps its last code.
        std::map<char, std::string> codeOf;
        for (const auto& row : ConversionBoard())
            for (const BoardCell& cell : row)
                codeOf[signChar(cell.sign)] = cell.code;
        const std::vector<std::string> lines = memoLines();
        const std::string& signs = lines[2];
        const std::string& codes = lines[3];
        std::string digits;
        std::size_t column = 0;
        // Walks the blank-separated codes in turn, with column marking where each starts.
        while ((column = codes.find_first_not_of(' ', column)) != std::string::npos) {
            // For the last code find gives npos, and min clamps it to the line's length.
            const std::size_t end = std::min(codes.find(' ', column), codes.size());
            const std::string code = codes.substr(column, end - column);
            digits += code;
            // The sign stands somewhere over its code (over the middle of a figure's three digits); over a
            // blank's code there is nothing.
            const std::string over = signs.substr(column, code.size());
            const std::size_t at = over.find_first_not_of(' ');
            // A span with only blanks over it stands for the SPACE sign, whose character is ' '.
            const char sign = at == std::string::npos ? ' ' : over[at];
            if (code == "2721") {
                // The code-book group, with "code" written above "book".
                QCOMPARE(signs.substr(column, 4), std::string("book"));
                QCOMPARE(lines[1].substr(column, 4), std::string("code"));
            } else {
                QVERIFY2(codeOf.count(sign), over.c_str());
                QCOMPARE(code, codeOf[sign]);
            }
            column = end;
        }
        QCOMPARE(digits.size(), size_t(55));
        std::string groups;
        for (std::size_t i = 0; i < digits.size(); i += 5)
            groups += (groups.empty() ? "" : " ") + digits.substr(i, 5);
        QCOMPARE(lines[5], std::string(13, ' ') + groups + std::string(12, ' '));
    }

    void boardAgreesWithTheProgramsCodec()
    {
        std::string inCodeOrder;
        const auto& board = ConversionBoard();
        // Five rows, the first with seven cells.
        QCOMPARE(board.size(), size_t(5));
        QCOMPARE(board[0].size(), size_t(7));
        for (const auto& row : board) {
            for (const BoardCell& cell : row) {
                const char c = signChar(cell.sign);
                inCodeOrder += c;
                const std::string code = cell.code;
                if (c >= '0' && c <= '9')
                    QCOMPARE(code, std::string(3, c));  // on paper figures are written three times
                else
                    QCOMPARE(code, EncodeOTPText(std::string(1, c)));
            }
        }
        // Reading the rows in order must spell BoardSignsInCodeOrder, and Edit1 shows the same
        // string.
        QCOMPARE(inCodeOrder, std::string(BoardSignsInCodeOrder));
        QCOMPARE(OTPForm3->Edit1->text().toStdString(), inCodeOrder);
    }

    void windowAndBoardPicture()
    {
        QCOMPARE(OTPForm3->windowTitle(), QStringLiteral("OTP Encryption (manual method)"));
        QCOMPARE(OTPForm3->minimumSize(), QSize(479, 509));
        QCOMPARE(OTPForm3->maximumSize(), QSize(479, 509));
        // Neither close button nor system menu, so the window is left through its own controls.
        QVERIFY(!(OTPForm3->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(OTPForm3->windowFlags() & Qt::WindowSystemMenuHint));
        QCOMPARE(OTPForm3->Image1->geometry(), QRect(38, 6, 402, 201));
        QCOMPARE(OTPForm3->Edit1->geometry(), QRect(47, 211, 383, 16));
        QCOMPARE(OTPForm3->Memo1->geometry(), QRect(4, 231, 471, 252));
        QCOMPARE(OTPForm3->CloseOTP11->geometry(), QRect(209, 487, 60, 20));
        QCOMPARE(OTPForm3->CloseOTP11->text(), QStringLiteral("Close"));
        QCOMPARE(OTPForm3->Edit1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(OTPForm3->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);

        const QImage board = OTPForm3->Image1->pixmap().toImage();
        QCOMPARE(board.size(), QSize(402, 201));
        const QColor paleYellow = board.pixelColor(2, 2);
        // Cells are 40 px apart and each sample sits 2 px inside its cell: column 9, row 2 is
        // pixel (362, 82).
        const QColor lightOrange = board.pixelColor(2, 3 * 40 + 2);
        QVERIFY(paleYellow != lightOrange);
        QCOMPARE(board.pixelColor(2, 2 * 40 + 2), paleYellow);          // P, row 3
        QCOMPARE(board.pixelColor(9 * 40 + 2, 2 * 40 + 2), lightOrange);  // FIG#
        QCOMPARE(board.pixelColor(9 * 40 + 2, 4 * 40 + 2), lightOrange);  // 9, row 5
        QCOMPARE(board.pixelColor(7 * 40 + 3, 3), QColor(Qt::white));    // the title cell
        // Column 0 lies on the grid's left line.
        QCOMPARE(board.pixelColor(0, 100), QColor(Qt::black));            // a grid line
    }

    void exampleCannotBeChangedButCanBeCopied()
    {
        // Seeding the clipboard with PASTED lets any paste that got through show up in the texts.
        QApplication::clipboard()->setText(QStringLiteral("PASTED"));
        const QString memoText = OTPForm3->Memo1->toPlainText();
        const QString editText = OTPForm3->Edit1->text();
        for (QWidget* field : {static_cast<QWidget*>(OTPForm3->Memo1), static_cast<QWidget*>(OTPForm3->Edit1)}) {
            QTest::keyClicks(field, QStringLiteral("X1 "));
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClick(field, Qt::Key_Delete);
            // Paste and cut must leave both fields unchanged, as must the typing above.
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        }
        QCOMPARE(OTPForm3->Memo1->toPlainText(), memoText);
        QCOMPARE(OTPForm3->Edit1->text(), editText);

        // Select-all then copy puts the whole text on the clipboard, so the fields are read-only
        // but not closed to copying.
        QTest::keyClick(OTPForm3->Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(OTPForm3->Memo1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), memoText);
        QTest::keyClick(OTPForm3->Edit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(OTPForm3->Edit1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), editText);
    }

    void everyCloseShowsTheMainWindowAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close button") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("close request") << QStringLiteral("close");
    }
    void everyCloseShowsTheMainWindowAgain()
    {
        QFETCH(QString, how);
        const std::vector<std::string> lines = memoLines();
        // Two showings in a row check that the window can be shown again after each kind of close,
        // with the same lines.
        for (int showing = 1; showing <= 2; ++showing) {
            bool mainHiddenMeanwhile = false;
            std::vector<std::string> shownLines;
            showManualWindow([&] {
                // Checked inside the modal showing, while both windows' states are current.
                mainHiddenMeanwhile = !Form1->isVisible() && OTPForm3->isVisible();
                shownLines = memoLines();
                if (how == "button")
                    QTest::mouseClick(OTPForm3->CloseOTP11, Qt::LeftButton);
                else if (how == "escape")
                    QTest::keyClick(OTPForm3, Qt::Key_Escape);
                else
                    OTPForm3->close();
            });
            QVERIFY(mainHiddenMeanwhile);
            QCOMPARE(shownLines, lines);
            QVERIFY(!OTPForm3->isVisible());
            QVERIFY(Form1->isVisible());
        }
    }

private:
    // One fixture per test object: init starts it and cleanup stops it around each test.
    ProgramFixture m_program;
};

QTEST_MAIN(ManualWindowTest)
#include "manual_window_test.moc"
