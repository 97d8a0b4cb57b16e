#pragma once

#include <QWidget>

#include <exception>
#include <functional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QMenu;
class QAction;
class QLineEdit;
class TBGRAButton;
class TMemo;
class TPadMemo;

// The main window "OTP Encryption": the plain-text work area, the cipher-text area, the two pad views and the
// buttons from which every function is reached.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    /// Creation handler: refuses a program path with a blank and a folder that another running program uses, else
    /// finishes interrupted pad saves and fills both pad views. Returns false on refusal.
    bool FormCreate();
    /// Activation handler: the first call of a run fills the pad views again; every call focuses Memo1.
    void FormActivate();
    /// Close query: wipes and rewrites both pad files from the views that hold their files' text. Throws on failure.
    void FormCloseQuery();
    /// System command of the window frame; the close command (61536) runs the system close path.
    void WMSysCommand(int command);

    /// Overwrites a file 70 times with 0xFF and leaves it empty; throws an input or output error.
    void WipeFile(const std::string& fileName);

    // Handlers.
    void CloseEB1Click();
    void Copy1Click();
    void Copy3Click();
    void Clear1Click();
    void Clear2Click();
    void Clear4Click();
    void ParamsButton1Click();
    void CreateNewOTP1ButtonClick();
    void Station1SBClick();
    void EncryptEB1Click();
    void DecryptEB1Click();
    void Memo1KeyPress(QChar& key);
    void Memo1Change();
    void Paste1Click();
    void EditAndPasteChars1Click();

    // Keystroke transfer (KeystrokeTransfer.cpp).
    void Panel2MouseDown(Qt::MouseButton button);
    void Panel2MouseUp(Qt::MouseButton button);
    void Panel3MouseDown(Qt::MouseButton button);
    void Panel3MouseUp(Qt::MouseButton button);
    void RetrieveText();
    void SendText();

    /// The first activation of the run has not happened yet; it fills the pad views again.
    bool FirstActivation = true;
    /// A paste through the popup menu is under way: keys pass unfiltered and the next change is checked as pasted.
    bool PasteInProgress = false;

    /// Whether the program path was refused at creation (the program then ends).
    bool Refused() const { return m_refused; }

signals:
    /// The window has closed after a successful close query: the program ends.
    void Closed();

public:

    // Components, named as the window's layout names them.
    QLabel* Label2 = nullptr;
    TMemo* Memo1 = nullptr;
    QFrame* Panel22 = nullptr;
    TBGRAButton* Clear4 = nullptr;
    TBGRAButton* Copy3 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Image4 = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* Label1 = nullptr;
    TMemo* Memo2 = nullptr;
    QLabel* Label3 = nullptr;
    TPadMemo* DisplaySendOTPRE1 = nullptr;
    QLabel* Label4 = nullptr;
    TPadMemo* DisplayReceiveOTPRE1 = nullptr;
    TBGRAButton* EncryptEB1 = nullptr;
    TBGRAButton* DecryptEB1 = nullptr;
    TBGRAButton* CloseEB1 = nullptr;
    TBGRAButton* CreateNewOTP1 = nullptr;
    TBGRAButton* Station1SB = nullptr;
    TBGRAButton* ParamsButton1 = nullptr;
    QLineEdit* Key1 = nullptr;
    QLabel* Panel1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* EditAndPasteChars1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Clear2 = nullptr;
    QAction* Copy1 = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Start-up: finishes or discards what a crash left beside the pad files and the settings file.
    void recoverPadFiles();
    void fillPadViews();
    void savePadFile(const TPadMemo& view, const char* fileName);
    /// After a failed close: whether the next start reads each pad that the close would save as its view holds it.
    bool padFilesHoldTheirViews() const;
    /// Saves the pad's lines from firstLine on as its file when the pad holds its file's text.
    void savePadText(const TPadMemo& pad, std::size_t firstLine, const char* fileName);
    /// Saves the pad without its used lines before any result shows. A failure before the new text was complete
    /// runs restore and goes up; a later one is returned, to be raised once the result is shown.
    std::exception_ptr saveUsedPages(const TPadMemo& pad, std::size_t usedLines, const char* fileName,
                                     const std::function<void()>& restore);
    void handlePress(QFrame* handle, Qt::MouseButton button, bool& pressAttached);
    void handleRelease(QFrame* handle, Qt::MouseButton button, bool& pressAttached, void (TForm1::*transfer)());

    bool m_refused = false;
    bool m_inRelease = false;
    bool m_panel2PressAttached = true;
    bool m_panel3PressAttached = true;
};

extern TForm1* Form1;
