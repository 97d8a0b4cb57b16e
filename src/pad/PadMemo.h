#pragma once

#include "Memo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

    /// The length of Text() in bytes, without building it.
    std::size_t TextSize() const;
    /// The lines from line first on, each followed by CR LF: the text that DropFrontLines(first) leaves.
    std::string TextFromLine(std::size_t first) const;
    /// Removes the first count lines, as SetLines with the lines after them would, without rebuilding the rest.
    void DropFrontLines(std::size_t count);

protected:
    void deferredTextChanged() override { ++m_revision; }

private:
    /// Stands for one content: memos whose current tokens are the same object hold the same text.
    using Token = std::shared_ptr<const int>;
    Token currentToken() const;
    void setToken(Token token) const;
    void dropFrontLines(std::size_t count);

    bool m_holdsFileText = true;
    std::uint64_t m_revision = 0;
    mutable Token m_token;
    mutable std::uint64_t m_tokenRevision = 0;
    // The last DropFrontLines: a copy that held the text before it can follow by the same removal.
    Token m_dropBefore;
    Token m_dropAfter;
    std::size_t m_dropCount = 0;
};

/// From here until EndSharedPadReads, each pad file is read once: every fill from it gets that read's text, or
/// its failure again, and a memo that already holds that text keeps it as laid out (the start-up fills).
void BeginSharedPadReads();
/// Forgets the shared reads. A text is wiped when its last holder lets it go: the memos that took it keep it until
/// their text is replaced (lines dropped from the front of a hidden live pad stay in it until then).
void EndSharedPadReads();
