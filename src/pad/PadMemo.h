#pragma once

#include "Memo.h"

#include <string>

// A live pad or a pad view: a memo that knows whether it holds its pad file's text. A pad file is rewritten only
// from a view that does, so a file that failed to read is never overwritten by a pad that was not filled from it.
class TPadMemo : public TMemo {
    Q_OBJECT
public:
    explicit TPadMemo(QWidget* parent = nullptr);

    /// Whether the memo holds its pad file's text; true before any read.
    bool HoldsFileText() const { return m_holdsFileText; }
    void SetHoldsFileText(bool holds) { m_holdsFileText = holds; }

    /// Reads the whole pad file into the memo. A failure is reported in the error dialog, the memo keeps its
    /// content and no longer holds its file's text; the caller goes on. Returns whether the read succeeded.
    bool FillFromFile(const std::string& path);

    /// The memo's text and file state become the other's (a live pad copied into its view).
    void CopyFrom(const TPadMemo& live);

private:
    bool m_holdsFileText = true;
};
