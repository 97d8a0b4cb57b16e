/*
 * Builds the manual-method dialog: a painted conversion board, its signs listed in code order, and
 * a worked example that codes one message and subtracts a key of five-digit groups from it.
 * ManualExampleLines computes the cipher from fixed plain groups and the given key, and the
 * constructor joins the lines into a read-only memo. The main window hides itself and runs this
 * dialog modally; however it closes, done shows Form1 again.
 */
#include "OTPunit3.h"

#include "GradientButton.h"
#include "WindowLook.h"
#include "Unit1.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>

#include <stdexcept>

// The main window's Pad button runs this dialog with exec.
TOTPForm3* OTPForm3 = nullptr;

namespace {

const QColor kWindowColour(231, 223, 173);
const QColor kPaleYellow(255, 255, 204);
const QColor kLightOrange(255, 214, 160);

/// The plain text of the example, coded and cut into groups as line 6 shows it.
const char* const kPlainGroups = "79002 90629 07082 68439 06290 89111 00033 30008 99075 82919 92721";

std::string blanks(int count)
{
    return std::string(static_cast<std::size_t>(count), ' ');
}

// Each key digit is taken from the plain digit at the same place, modulo 10: plain 7 and key 3
// give 4, and plain 0 and key 8 give (0 - 8 + 10) % 10 = 2. Blanks must sit at the same places in
// both, and any other non-digit key character throws; the plain digits are not checked.
std::string subtractKey(const std::string& plain, const std::string& key)
{
    if (key.size() != plain.size())
        throw std::invalid_argument("the example key must be eleven groups of five digits");
    std::string cipher = plain;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const bool blankInPlain = plain[i] == ' ';
        if (blankInPlain != (key[i] == ' ') || (!blankInPlain && (key[i] < '0' || key[i] > '9')))
            throw std::invalid_argument("the example key must be eleven groups of five digits");
        if (!blankInPlain)
            cipher[i] = static_cast<char>('0' + (plain[i] - key[i] + 10) % 10);
    }
    return cipher;
}

/// The largest font up to the given size whose text fits the width.
QFont fitting(const QString& text, int pixelSize, bool bold, int width)
{
    // Shrinks one pixel at a time and stops at 6 pixels, where the text may still be wider than
    // the width.
    QFont font = Verdana(pixelSize, bold);
    while (pixelSize > 6 && QFontMetrics(font).horizontalAdvance(text) > width)
        font = Verdana(--pixelSize, bold);
    return font;
}

} // namespace

// Follows CodeToChar's order: ESTONIA, then the codes 70 to 99, then the numerals.
const char* const BoardSignsInCodeOrder = "ESTONIABCDFGHJKLMPQRUVWXYZ# .,'?$+-=:0123456789";

const char* const ManualExampleKey = "38217 50946 12873 64520 97318 25067 41839 70652 18394 56207 83145";

const std::vector<std::vector<BoardCell>>& ConversionBoard()
{
    static const std::vector<std::vector<BoardCell>> board = {
        {{"E", "0"}, {"S", "1"}, {"T", "2"}, {"O", "3"}, {"N", "4"}, {"I", "5"}, {"A", "6"}},
        {{"B", "70"}, {"C", "71"}, {"D", "72"}, {"F", "73"}, {"G", "74"},
         {"H", "75"}, {"J", "76"}, {"K", "77"}, {"L", "78"}, {"M", "79"}},
        {{"P", "80"}, {"Q", "81"}, {"R", "82"}, {"U", "83"}, {"V", "84"},
         {"W", "85"}, {"X", "86"}, {"Y", "87"}, {"Z", "88"}, {"FIG#", "89"}},
        {{"SPACE", "90"}, {"(.)", "91"}, {"(,)", "92"}, {"(')", "93"}, {"(?)", "94"},
         {"($)", "95"}, {"(+)", "96"}, {"(-)", "97"}, {"(=)", "98"}, {"CODE:", "99"}},
        {{"0", "000"}, {"1", "111"}, {"2", "222"}, {"3", "333"}, {"4", "444"},
         {"5", "555"}, {"6", "666"}, {"7", "777"}, {"8", "888"}, {"9", "999"}},
    };
    return board;
}

// A key of the wrong shape throws std::invalid_argument from subtractKey before any line is built.
std::vector<std::string> ManualExampleLines(const std::string& key)
{
    const std::string plain = kPlainGroups;
    const std::string cipher = subtractKey(plain, key);
    // Eleven groups of five digits and ten blanks make 65 characters, so the rule spans exactly
    // the key and the cipher.
    const std::string hyphens(65, '-');
    // "Plain Text: ", "Enc Text:   " and "OTP Key:  - " are each twelve characters long. After
    // four blanks, every group column therefore starts at 16, where the rule also starts.
    const std::string plainLine = blanks(4) + "Plain Text: " + plain;
    const std::string cipherLine = blanks(4) + "Enc Text:   " + cipher;
    // The decode half reuses the same lines and ends on the plain line, since adding the key back
    // modulo 10 undoes the subtraction.
    return {
        blanks(5) + "MEET AT BRAVO AT 1030 HR.",
        blanks(84) + "code",
        blanks(5) + "M  E E T    A T    B  R  A V  O    A T    #   1   0   3   0  #     H  R  .  :  book",
        blanks(5) + "79 0 0 2 90 6 2 90 70 82 6 84 3 90 6 2 90 89 111 000 333 000 89 90 75 82 91 99 2721",
        blanks(5),
        blanks(13) + plain + blanks(12),
        blanks(4),
        blanks(4) + "Encode:" + blanks(1),
        plainLine,
        blanks(4),
        blanks(4) + "OTP Key:  - " + key,
        blanks(16) + hyphens,
        cipherLine,
        blanks(5),
        blanks(4) + "Decode:" + blanks(1),
        cipherLine,
        blanks(4),
        blanks(4) + "OTP Key:  + " + key,
        blanks(16) + hyphens,
        plainLine,
    };
}

QPixmap ConversionBoardPicture()
{
    // Ten cells of 40 pixels make 400 by 200; the extra pixels of 402 x 201 keep the right and
    // bottom grid lines, drawn at 400 and 200, inside the picture.
    constexpr int cell = 40;
    QPixmap pixmap(402, 201);
    pixmap.fill(kWindowColour);
    QPainter painter(&pixmap);
    const auto& board = ConversionBoard();
    for (int row = 0; row < static_cast<int>(board.size()); ++row) {
        for (int column = 0; column < static_cast<int>(board[row].size()); ++column) {
            const BoardCell& c = board[row][column];
            const QRect rect(column * cell, row * cell, cell, cell);
            // Orange marks rows 3 and 4 and the FIG# cell at row 2, column 9; the ESTONIA row and
            // the letter rows are pale yellow.
            const bool orange = row >= 3 || (row == 2 && column == 9);
            painter.fillRect(rect, orange ? kLightOrange : kPaleYellow);
            const QString sign = QString::fromLatin1(c.sign);
            const QString code = QString::fromLatin1(c.code);
            painter.setPen(Qt::black);
            painter.setFont(fitting(sign, 13, true, cell - 4));
            painter.drawText(QRect(rect.left(), rect.top() + 3, cell, 17), Qt::AlignCenter, sign);
            painter.setFont(fitting(code, 12, false, cell - 4));
            painter.drawText(QRect(rect.left(), rect.top() + 20, cell, 17), Qt::AlignCenter, code);
        }
    }
    // The title fills the rest of the first row.
    const QRect title(7 * cell, 0, 3 * cell, cell);
    // Columns 7 to 9 of row 0, x 280 to 400, which the first row's seven cells leave empty.
    painter.fillRect(title, Qt::white);
    const QString caption = QStringLiteral("CT - 37");
    painter.setFont(fitting(caption, 22, true, title.width() - 8));
    painter.setPen(Qt::black);
    painter.drawText(title, Qt::AlignCenter, caption);
    // Grid lines; none inside the title cell.
    painter.setPen(QPen(Qt::black, 1));
    for (int row = 0; row <= 5; ++row)
        painter.drawLine(0, row * cell, 10 * cell, row * cell);
    for (int column = 0; column <= 10; ++column) {
        const int top = (column == 8 || column == 9) ? cell : 0;
        painter.drawLine(column * cell, top, column * cell, 5 * cell);
    }
    return pixmap;
}

TOTPForm3::TOTPForm3(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("OTP Encryption (manual method)"));
    if (Form1)
        setWindowIcon(Form1->windowIcon());
    setFixedSize(479, 509);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColour);
    setPalette(palette);
    setAutoFillBackground(true);
    move(785, 122);

    Image1 = new QLabel(this);
    Image1->setGeometry(38, 6, 402, 201);
    Image1->setPixmap(ConversionBoardPicture());

    Edit1 = new QLineEdit(QString::fromLatin1(BoardSignsInCodeOrder), this);
    Edit1->setGeometry(47, 211, 383, 16);
    Edit1->setReadOnly(true);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setFont(CourierNew(13));
    Edit1->setTextMargins(0, 0, 0, 0);
    QPalette editPalette = Edit1->palette();
    editPalette.setColor(QPalette::Text, Qt::black);
    Edit1->setPalette(editPalette);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(4, 231, 471, 252);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Like the pad views, a memo with no scroll bars: the twenty lines fit as laid out.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFont(CourierNew(9));
    QString text;
    // Lines are joined with LF, and no line break follows the last one.
    for (const std::string& line : ManualExampleLines(ManualExampleKey)) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromStdString(line);
    }
    Memo1->setPlainText(text);

    CloseOTP11 = new TBGRAButton(QStringLiteral("Close"), this);
    CloseOTP11->setGeometry(209, 487, 60, 20);
    connect(CloseOTP11, &QPushButton::clicked, this, [this] { CloseOTP11Click(); });
}

void TOTPForm3::CloseOTP11Click()
{
    if (Form1)
        Form1->show();
    close();
}

void TOTPForm3::done(int result)
{
    // The program never runs with no window visible: however this window closes, the main window comes back.
    if (Form1) {
        // raise and activateWindow bring the main window to the front with the focus, not just
        // make it visible.
        Form1->show();
        Form1->raise();
        Form1->activateWindow();
    }
    // The base done ends exec with the result, so the main window is already visible when the
    // modal loop returns.
    QDialog::done(result);
}
