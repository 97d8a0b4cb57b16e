/*
 * Installs a hook on the message-box dialog that, for each box shown, records its mode, the text
 * it was given and its label's text, then clicks one of its buttons. The queued answers choose
 * that button. The destructor clears the hook, and Texts() reduces the records to the given texts.
 */
#include "MsgBoxAnswerer.h"

#include "GradientButton.h"
#include "MsgBxDlgUnit1.h"

#include <QFrame>
#include <QLabel>

MsgBoxAnswerer::MsgBoxAnswerer()
{
    TMsgBxDlg1::SetShownHook([this](TMsgBxDlg1& box) {
        shown.push_back({box.CurrentMode(), box.CurrentText(), box.CentralMsgBxLabel->text().toStdString()});
        // With nothing queued the first button answers; a queued answer is used up even when the
        // box shows only its single button.
        int button = 1;
        if (!m_answers.empty()) {
            button = m_answers.front();
            m_answers.pop_front();
        }
        // Press what the user could press: the two-button row when it shows, else the single button.
        if (box.OkCancelPanel->isHidden())
            box.CentralMsgBxButtonOK2->click();
        else if (button == 2)
            box.CentralMsgBxButtonCancel->click();
        else
            box.CentralMsgBxButtonOK->click();
    });
}

MsgBoxAnswerer::~MsgBoxAnswerer()
{
    TMsgBxDlg1::SetShownHook({});
}

// Reserved to the record count: exactly one text per record, kept in the order the boxes were
// shown.
std::vector<std::string> MsgBoxAnswerer::Texts() const
{
    std::vector<std::string> texts;
    texts.reserve(shown.size());
    for (const Shown& box : shown)
        texts.push_back(box.text);
    return texts;
}
