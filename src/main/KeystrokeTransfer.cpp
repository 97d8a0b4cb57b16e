// Send and Retrieve: the two drag handles that move text between Memo2 and another program's text field through
// the clipboard, a synthetic click and key chords.
#include "Unit1.h"

#include "DragCursor.h"
#include "HandlerGuard.h"
#include "Memo.h"
#include "MsgBxDlgUnit1.h"
#include "SyntheticInput.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QMimeData>

#include <exception>

namespace {

using Key = SyntheticInput::Key;

/// How long the other program may take to take the keyboard focus after the click.
constexpr int kFocusWaitMs = 1500;
/// Retrieve's paste into Memo2 is tried at most this many times.
constexpr int kPasteAttempts = 5;

bool clipboardHasText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

class Flag {
public:
    explicit Flag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Flag() { m_flag = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& m_flag;
};

} // namespace

void TForm1::Panel2MouseDown(Qt::MouseButton button)
{
    handlePress(Panel2, button, m_panel2PressAttached);
}

void TForm1::Panel3MouseDown(Qt::MouseButton button)
{
    handlePress(Panel3, button, m_panel3PressAttached);
}

void TForm1::Panel2MouseUp(Qt::MouseButton button)
{
    handleRelease(Panel2, button, m_panel2PressAttached, &TForm1::RetrieveText);
}

void TForm1::Panel3MouseUp(Qt::MouseButton button)
{
    handleRelease(Panel3, button, m_panel3PressAttached, &TForm1::SendText);
}

void TForm1::handlePress(QFrame*, Qt::MouseButton button, bool& pressAttached)
{
    if (button != Qt::LeftButton)
        return;
    StartDragCursor();
    // Presses on this handle start nothing until its release: the handle holds the pointer till then.
    pressAttached = false;
}

void TForm1::handleRelease(QFrame*, Qt::MouseButton button, bool& pressAttached, void (TForm1::*transfer)())
{
    // Without a window manager minimising may leave us where we are, and our own click can land on this handle.
    if (button != Qt::LeftButton || m_inRelease)
        return;
    const Flag inRelease(m_inRelease);
    SyntheticInput& input = CurrentSyntheticInput();

    if (!input.isAvailable()) {
        EndDragCursor();
        pressAttached = true;
        std::string answer;
        MsgBxDlg1->CentralMessagesRtn(MsgBxModeOK,
                                      "Send and Retrieve cannot type into other programs in this session: they "
                                      "need an X11 desktop with the XTEST extension.",
                                      answer);
        return;
    }

    // A click and keys that would land in our own windows could press our own buttons: they go only elsewhere.
    const bool onOtherProgram = !input.pointerOnOwnWindow();
    if (onOtherProgram)
        input.leftClick();
    showMinimized();
    input.processEvents();
    // The window comes back and the handle is attached again whatever the transfer met.
    if (onOtherProgram && input.waitForFocusToLeave(kFocusWaitMs))
        RunHandler([this, transfer] { (this->*transfer)(); });

    showNormal();
    raise();
    activateWindow();
    input.takeFocus(*this);
    EndDragCursor();
    pressAttached = true;
}

void TForm1::SendText()
{
    if (!clipboardHasText())
        return;
    SyntheticInput& input = CurrentSyntheticInput();
    if (Memo2->Text().empty())
        QApplication::clipboard()->clear();  // no earlier clipboard text goes out in Memo2's place
    Memo2->SelectAll();
    Memo2->CopyToClipboard();
    input.processEvents();
    Memo2->SetSelStart(0);
    SendChord(input, Key::V);
    input.processEvents();
    input.pause(1000);
}

void TForm1::RetrieveText()
{
    if (!clipboardHasText())
        return;
    SyntheticInput& input = CurrentSyntheticInput();
    Memo1->Clear();
    SendChord(input, Key::A);
    input.processEvents();
    input.pause(500);
    SendChord(input, Key::C);
    input.processEvents();
    input.pause(500);
    SendChord(input, Key::End);
    input.processEvents();
    input.pause(1000);
    for (int attempt = 0; attempt < kPasteAttempts; ++attempt) {
        try {
            Memo2->PasteFromClipboard();
        } catch (const std::exception&) {
            continue;
        }
        if (!Memo2->Text().empty())
            break;
    }
}
