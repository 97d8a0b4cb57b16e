#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPixmap;
class QPlainTextEdit;
class TBGRAButton;

/// One cell of the conversion board: its sign (bold, on top) and its code below it.
struct BoardCell {
    const char* sign;
    const char* code;
};

/// The conversion board, five rows of ten cells; the first row has seven cells, its title fills the other three.
const std::vector<std::vector<BoardCell>>& ConversionBoard();

/// The board's signs in the order of their codes, as the window lists them under the board.
extern const char* const BoardSignsInCodeOrder;

/// The key of the worked example: eleven groups of five digits separated by single blanks.
extern const char* const ManualExampleKey;

/// The twenty lines of the worked example for the key (eleven groups of five digits separated by blanks): the cipher
/// lines are the plain digits minus the key, digit by digit, modulo 10.
std::vector<std::string> ManualExampleLines(const std::string& key);

/// The picture of the conversion board, 402 x 201 pixels.
QPixmap ConversionBoardPicture();

// The manual-method window: how a message is encrypted with a one-time pad by pencil and paper.
class TOTPForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TOTPForm3(QWidget* parent = nullptr);

    /// "Close": shows the main window again, then closes this window.
    void CloseOTP11Click();

    /// Every way of closing the window shows the main window again.
    void done(int result) override;

    // Components, named as the window's layout names them.
    QLabel* Image1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TBGRAButton* CloseOTP11 = nullptr;
};

extern TOTPForm3* OTPForm3;
