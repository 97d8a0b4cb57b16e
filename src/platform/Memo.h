#pragma once

#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QColor;
class QMimeData;

// The multi-line text field of the windows, seen through the program's text model: UTF-8 bytes, lines joined by
// CR LF, the line count without the empty remainder after the last break. A lone CR inside a line (the cipher
// text's line ends) is a character of its line: the document holds it as a soft line break, and it leaves the
// memo as CR again, through Text() and through the clipboard.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    /// The whole text: lines joined by CR LF, soft breaks as CR.
    std::string Text() const;
    /// Replaces the whole text (CR LF and a lone LF break lines, a lone CR stays in its line). Not limited by MaxLength.
    /// A memo whose text still waits for its document (SetTextLater), or that shows only its head
    /// (SetShowsHeadWhileDisabled), keeps the new text waiting.
    void SetText(std::string_view text);
    /// As SetText, but a hidden memo builds its document only when it is shown, takes input or its widget is used,
    /// or at ApplyDeferredText: until then the text model is answered from the text, with nothing laid out. One
    /// that shows only its head lays out just that.
    void SetTextLater(std::shared_ptr<const std::string> text);
    /// Builds the document of a text given to SetTextLater, if it is still waiting.
    void ApplyDeferredText() const;
    /// Whether the text still waits for its document.
    bool TextIsDeferred() const { return static_cast<bool>(m_deferredText); }
    void Clear();

    /// Number of lines; the empty remainder after the last line break is not a line.
    int LineCount() const;
    /// Line i counted from 0, without its line break.
    std::string Line(int index) const;
    /// Removes line i with its line break; the following lines move up.
    void DeleteLine(int index);
    std::vector<std::string> Lines() const;
    /// Replaces the whole text by the lines, each followed by CR LF.
    void SetLines(const std::vector<std::string>& lines);

    /// The text is 8-bit bytes, one character each, instead of UTF-8: every byte of a pad file survives a read
    /// and a write, whatever it is.
    void SetByteText(bool bytes) { m_byteText = bytes; }

    /// For a memo shown from its first line that cannot scroll while disabled (no scroll bars): while disabled its
    /// text waits as the text model's and only the lines its height can show are laid out; enabled and shown, it
    /// lays out the whole text for editing, and disabled again it takes the text back from the document. Anything
    /// that needs the whole document (a selection, the clipboard) still builds it.
    void SetShowsHeadWhileDisabled(bool head);
    /// For a memo that shows its head while disabled but is locked and unlocked in place (the live pads): disabled
    /// after it was laid out whole for editing, it keeps that document, and with it the caret and the line it was
    /// scrolled to, instead of going back to its head. A new text shows from its head again.
    void SetKeepsDocumentWhenDisabled(bool keeps);

    /// The colour of the text in every state: a disabled memo still draws its text readably.
    void SetTextColour(const QColor& colour);

    /// At most this many characters by typing and pasting; 0 means no limit.
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }
    int MaxLength() const { return m_maxLength; }

    /// Caret position in characters from the start, clamped to the end; removes the selection.
    void SetSelStart(int position);
    void SelectAll();
    /// Copies the selection to the clipboard as text (CR LF and CR as in Text()).
    void CopyToClipboard();
    /// Pastes the clipboard's text at the caret, replacing the selection, within MaxLength.
    void PasteFromClipboard();

    /// Key filter: called with the character a key press delivers; set it to 0 to drop the key. Keys that deliver
    /// no character are not filtered. While set, the keyboard's own paste, cut, undo and redo commands, middle-click
    /// paste and drops do nothing (characters reach the memo only through typing and PasteFromClipboard).
    std::function<void(QChar& key)> OnKeyPress;

protected:
    /// True while ApplyDeferredText builds the document: the text it puts in was already the memo's text.
    bool ApplyingDeferredText() const { return m_applyingDeferred; }
    /// Called whenever a text waiting for its document changes (the document's own changes are signalled by it).
    virtual void deferredTextChanged() {}
    /// The waiting text, exactly as Text() gives it; only while TextIsDeferred().
    std::string_view deferredText() const;
    /// Where line i starts in deferredText(), or its size when there is no line i.
    std::size_t deferredLineStart(std::size_t index) const;
    /// Removes the first count lines of the waiting text and ends the rest with CR LF, as SetLines would.
    void dropDeferredFrontLines(std::size_t count);
    /// Takes the other memo's waiting text as its own, without a copy.
    void shareDeferredText(const TMemo& other);
    /// Whether the memo lays out only the head of its text now (SetShowsHeadWhileDisabled, and disabled).
    bool ShowsHeadOnly() const { return m_headWhileDisabled && !isEnabled(); }

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int roomLeft() const;
    void insertModelText(const QString& text);
    void setDeferred(std::shared_ptr<const std::string> text, std::size_t from);
    const std::vector<std::size_t>& deferredLineStarts() const;
    /// The waiting text changed: tells the subclass and shows the new head.
    void waitingTextChanged();
    /// Puts the text into the document as what shows of the memo's text, which stays as it is.
    void showInDocument(const QString& text);
    /// Lays out the lines of the waiting text that the memo's height can show, when it shows only its head.
    void layOutHead();
    int headLinesNeeded() const;

    int m_maxLength = 0;
    bool m_byteText = false;
    // A text waiting for its document, in the form Text() gives (lines broken by CR LF only), from m_deferredFrom on:
    // the bytes before it are lines already dropped. It may be shared with other memos and with a pad file's read.
    std::shared_ptr<const std::string> m_deferredText;
    std::size_t m_deferredFrom = 0;
    // Offsets in m_deferredText of its lines from m_deferredFrom on, counted when first needed.
    mutable std::vector<std::size_t> m_lineStarts;
    mutable bool m_lineStartsCounted = false;
    bool m_applyingDeferred = false;
    bool m_headWhileDisabled = false;
    bool m_keepsDocumentWhenDisabled = false;
    // Lines of the waiting text in the document while it shows the head; -1 when the document shows no head.
    int m_headLines = -1;
};

/// Model text (UTF-8, or one character a byte) to the document's form: CR LF and LF as paragraph breaks, a lone
/// CR as a soft break.
QString ToDocumentText(std::string_view text, bool bytes = false);
/// The document's form back to model text, followed by ending, in a string sized once: the copies made on the way
/// are wiped (the text may be key material).
std::string FromDocumentText(QStringView text, bool bytes = false, std::string_view ending = {});
