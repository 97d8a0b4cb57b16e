#include "PadMemo.h"

#include "HandlerGuard.h"
#include "PadFile.h"

TPadMemo::TPadMemo(QWidget* parent)
    : TMemo(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    SetByteText(true);
    setUndoRedoEnabled(false);
}

bool TPadMemo::FillFromFile(const std::string& path)
{
    try {
        SetText(ReadPadFile(path));
        m_holdsFileText = true;
        return true;
    } catch (const std::exception& e) {
        m_holdsFileText = false;
        ShowExceptionDialog(e.what());
        return false;
    }
}

void TPadMemo::CopyFrom(const TPadMemo& live)
{
    SetText(live.Text());
    m_holdsFileText = live.m_holdsFileText;
}
