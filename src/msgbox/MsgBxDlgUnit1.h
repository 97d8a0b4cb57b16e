#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>

#include <functional>
#include <string>

class QCheckBox;
class QCloseEvent;
class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QShowEvent;
class QWidget;
class TBGRAButton;

inline constexpr int MsgBxModeOK = 1;
inline constexpr int MsgBxModeOKCancel = 2;
inline constexpr int MsgBxModeInput = 21;

/// Moves the mouse pointer to the centre of the control's client area plus the offsets, also while the control is
/// hidden; always true.
bool CenterMouseOnControl(QWidget* control, int x, int y);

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
    /// The window the box is centred over (the main window), also while that window is hidden: then over the place
    /// where it last showed.
    static void SetMainForm(QWidget* form);

    /// The mode of the call that is showing (or of the last one).
    int CurrentMode() const { return MsgBxMode; }
    /// The text of the call that is showing (or of the last one), prefix included.
    const std::string& CurrentText() const { return MsgBxText; }

    /// Escape and every other way to reject the box do nothing: only its buttons (and a close request) end it.
    void reject() override;

    // Handlers.
    /// Lays the box out for the current mode and text, centres it over the main form and moves the pointer.
    void FormShow();
    /// The first activation of a run masks the entry field.
    void FormActivate();
    /// The box is closing: heading back to "Warning", "Show" unticked.
    void FormClose();
    /// A press on the inner panel itself, at the given screen point and point of the box, starts dragging the
    /// borderless box: it follows the pointer until the last button is released.
    void CentralMsgBxLabelPanel2MouseDown(const QPoint& globalPos, const QPoint& posInBox);
    /// Enter in the entry field: acts as the first button.
    void MsgBxMaskEdit1KeyPress();
    /// "Show" changed: clear text at 8 points or masked at 14 points; focus and caret to the entry field's end.
    void Show1Click();
    /// The first button of the one-button row.
    void CentralMsgBxButtonOK2Click();
    /// The first button of the two-button row.
    void CentralMsgBxButtonOKClick();
    /// The second button of the two-button row.
    void CentralMsgBxButtonCancelClick();
    /// What every button press resets: captions, entry colours, the "Show" switch.
    void ResetBxBtn();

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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndWith(int modalResult);
    void SetEntryColours(const QColor& background, const QColor& text);
    void SetEntryMasked(bool masked);
    /// The box where the drag's pointer movement takes it.
    void DragTo(const QPoint& globalPos);

    int MsgBxMode = 0;
    std::string MsgBxText;
    std::string MsgBxAnswer;
    bool MsgBxFirstActivate = true;

    // The drag in progress: the pointer's screen point at the press and the box's place then.
    bool m_dragging = false;
    QPoint m_dragPressPos;
    QPoint m_dragStartPos;
};

extern TMsgBxDlg1* MsgBxDlg1;
