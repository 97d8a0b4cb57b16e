#include "PadMemo.h"

#include "HandlerGuard.h"
#include "PadFile.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <optional>
#include <stdexcept>

#include <string.h>

namespace {

struct SharedRead {
    std::shared_ptr<const std::string> text;
    std::string error; // empty when the read succeeded
    std::shared_ptr<const int> token = std::make_shared<const int>(0);
};

/// Key material: wiped when its last holder, the shared read or a memo waiting to show it, lets go.
std::shared_ptr<const std::string> wipedWhenDone(std::string text)
{
    return std::shared_ptr<const std::string>(new std::string(std::move(text)), [](const std::string* held) {
        auto* text = const_cast<std::string*>(held);
        explicit_bzero(text->data(), text->size());
        delete text;
    });
}

std::optional<std::map<std::string, SharedRead>> sharedReads;

const SharedRead& readShared(const std::string& path)
{
    auto found = sharedReads->find(path);
    if (found == sharedReads->end()) {
        SharedRead read;
        try {
            read.text = wipedWhenDone(ReadPadFile(path));
        } catch (const std::exception& e) {
            read.error = e.what();
        }
        found = sharedReads->emplace(path, std::move(read)).first;
    }
    return found->second;
}

} // namespace

void BeginSharedPadReads()
{
    sharedReads.emplace();
}

void EndSharedPadReads()
{
    sharedReads.reset();
}

TPadMemo::TPadMemo(QWidget* parent)
    : TMemo(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    SetByteText(true);
    // The pads are shown from their first line and cannot scroll while disabled: only that much is laid out.
    SetShowsHeadWhileDisabled(true);
    // Navy digits, enabled or not: the pad views are always disabled and must still read well.
    SetTextColour(QColor(0, 0, 128));
    setUndoRedoEnabled(false);
    // Every change of the text, by the program or by the user, ends what the memo's token stood for; building the
    // document of a deferred text changes nothing.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!ApplyingDeferredText())
            ++m_revision;
    });
}

TPadMemo::Token TPadMemo::currentToken() const
{
    return m_token && m_tokenRevision == m_revision ? m_token : Token();
}

void TPadMemo::setToken(Token token) const
{
    m_token = std::move(token);
    m_tokenRevision = m_revision;
}

bool TPadMemo::FillFromFile(const std::string& path)
{
    if (sharedReads) {
        const SharedRead& read = readShared(path);
        if (!read.error.empty()) {
            m_holdsFileText = false;
            ShowExceptionDialog(read.error.c_str());
            return false;
        }
        // The same text again: no new document to lay out. A new one is laid out when it is first needed: the
        // live pads sit in the hidden pad window.
        if (currentToken() != read.token) {
            SetTextLater(read.text);
            ++m_revision;
            setToken(read.token);
        }
        m_holdsFileText = true;
        return true;
    }
    try {
        std::string text = ReadPadFile(path);
        SetText(text);
        explicit_bzero(text.data(), text.size());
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
    const Token before = currentToken();
    if (before && before == live.currentToken()) {
        // Already the same text: nothing to lay out again.
    } else if (before && before == live.m_dropBefore && live.m_dropAfter && live.currentToken() == live.m_dropAfter) {
        // This memo held the live pad's text before its last removal: the same removal gives its text now.
        dropFrontLines(live.m_dropCount);
    } else {
        // A hidden memo, or one that shows only its head, takes a text that waits for its document as it is; a
        // shown one lays it out.
        if (live.TextIsDeferred() && (!isVisible() || ShowsHeadOnly())) {
            shareDeferredText(live);
        } else {
            std::string text = live.Text();
            SetText(text);
            explicit_bzero(text.data(), text.size());
        }
        if (!live.currentToken())
            live.setToken(std::make_shared<const int>(0));
    }
    setToken(live.currentToken());
    m_holdsFileText = live.m_holdsFileText;
}

std::size_t TPadMemo::TextSize() const
{
    // One byte a character, CR LF for each block break: the characters with their block ends, less the final one,
    // and one more for every break.
    if (TextIsDeferred())
        return deferredText().size();
    const QTextDocument* doc = document();
    return static_cast<std::size_t>(doc->characterCount() + doc->blockCount() - 2);
}

std::string TPadMemo::TextFromLine(std::size_t first) const
{
    if (TextIsDeferred()) {
        const std::string_view text = deferredText();
        const std::size_t start = deferredLineStart(first);
        if (start >= text.size())
            return std::string();
        // Sized once: no grown-out buffer with key material is left behind.
        std::string rest;
        rest.reserve(text.size() - start + 2);
        rest.append(text.substr(start));
        if (rest.back() != '\n')
            rest += "\r\n";
        return rest;
    }
    const QTextDocument* doc = document();
    const int count = LineCount();
    if (first >= static_cast<std::size_t>(count))
        return std::string();
    // One copy of the document's characters, cut and converted once into a string sized once, instead of a string
    // for every line; the copy is wiped.
    QString raw = doc->toRawText();
    const int start = doc->findBlockByNumber(static_cast<int>(first)).position();
    const QTextBlock last = doc->lastBlock();
    // When the last line has text, no break follows it in the document.
    const bool openEnd = count == doc->blockCount();
    const int end = openEnd ? last.position() + last.length() - 1 : last.position();
    std::string text = FromDocumentText(QStringView(raw).sliced(start, end - start), true, openEnd ? "\r\n" : "");
    if (!raw.isEmpty() && raw.isDetached())
        explicit_bzero(raw.data(), static_cast<std::size_t>(raw.size()) * sizeof(QChar));
    return text;
}

void TPadMemo::DropFrontLines(std::size_t count)
{
    const Token before = currentToken();
    dropFrontLines(count);
    m_dropBefore = before;
    m_dropAfter = std::make_shared<const int>(0);
    m_dropCount = count;
    setToken(m_dropAfter);
}

void TPadMemo::dropFrontLines(std::size_t count)
{
    if (TextIsDeferred()) {
        dropDeferredFrontLines(count);
        return;
    }
    QTextDocument* doc = document();
    QTextCursor cursor(doc);
    if (count > 0) {
        const QTextBlock next = doc->findBlockByNumber(static_cast<int>(count));
        if (next.isValid())
            cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
        else
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // SetLines ends every line with CR LF, the last one too.
    if (!doc->lastBlock().text().isEmpty()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
    }
    // As after a whole new text: the caret and the view at the start.
    SetSelStart(0);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}
