#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class TBGRAButton;

inline constexpr int MsgBxModeOK = 1;
inline constexpr int MsgBxModeOKCancel = 2;
inline constexpr int MsgBxModeInput = 21;

// The one message box of the program: borderless, stays on top, always modal, centred over the main window.
class TMsgBxDlg1 : public QDialog {
    Q_OBJECT
public:
    explicit TMsgBxDlg1(QWidget* parent = nullptr);
    ~TMsgBxDlg1() override;

    /// Shows the text in the given mode and returns when the box has closed; answer receives the entry text
    /// (empty in modes 1 and 2).
    void CentralMessagesRtn(int mode, const std::string& text, std::string& answer);
    /// Captions of the first buttons and of the second button until the next button press; always true.
    bool ButtonParams(const std::string& first, const std::string& second);
    /// The pressed button (1 first, 2 second, 0 none since the last read); reading resets it to 0.
    int TakeModalResult();
    /// Colours of the entry field for the next call; always true.
    bool MsgBoxParams(const QColor& background, const QColor& text);

    /// Called once the box is shown and laid out, inside its modal wait; tests answer the box from here.
    static void SetShownHook(std::function<void(TMsgBxDlg1& box)> hook);
    /// The window the box is centred over (the main window), also while that window is hidden.
    static void SetMainForm(QWidget* form);

    // Components, named as the window's layout names them.
    QFrame* CentralMsgBxLabelPanel1 = nullptr;
    QFrame* CentralMsgBxLabelPanel2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* CentralMsgBxLabelLabelWarning = nullptr;
    QLabel* CentralMsgBxLabel = nullptr;
    QLineEdit* MsgBxMaskEdit1 = nullptr;
    QCheckBox* Show1 = nullptr;
    QLabel* ShowPanel1 = nullptr;
    QFrame* OkPanel = nullptr;
    TBGRAButton* CentralMsgBxButtonOK2 = nullptr;
    QFrame* OkCancelPanel = nullptr;
    TBGRAButton* CentralMsgBxButtonOK = nullptr;
    TBGRAButton* CentralMsgBxButtonCancel = nullptr;
};

extern TMsgBxDlg1* MsgBxDlg1;
