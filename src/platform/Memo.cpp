#include "Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QFontMetricsF>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <string.h>

namespace {

constexpr QChar kSoftBreak = QChar::LineSeparator;

// A memo's text may be key material (the pads): the copies made of it on the way are wiped when given up. A string
// that shares its characters with another holder is left to that holder.
void wipe(QString& text)
{
    if (!text.isEmpty() && text.isDetached())
        explicit_bzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty() && bytes.isDetached())
        explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

void wipe(std::string& text)
{
    explicit_bzero(text.data(), text.size());
}

bool isParagraphBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QLatin1Char('\n');
}

/// The character a key press delivers, as a text field of the program sees it: Ctrl with a letter gives the
/// control character (Ctrl+C is 3, Ctrl+V 22), Enter 13, Backspace 8; 0 for keys that deliver none.
QChar deliveredChar(const QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QChar(13);
    if (key == Qt::Key_Backspace)
        return QChar(8);
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    // X11 gives Delete the text DEL (127); like the arrows and Home and End it delivers no character.
    const QString text = event->text();
    if (key == Qt::Key_Delete || text.isEmpty() || text.at(0) == QChar(127))
        return QChar();
    return text.at(0);
}

/// Delivers the move and resize that a hidden widget keeps for its first showing. A text edit lays out every line
/// again when its size arrives, so a memo takes its size before a long text comes in, not after.
void deliverPendingGeometry(QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_PendingMoveEvent)) {
        QMoveEvent move(widget->pos(), widget->pos());
        QCoreApplication::sendEvent(widget, &move);
        widget->setAttribute(Qt::WA_PendingMoveEvent, false);
    }
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resize(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &resize);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
}

/// Clipboard or typed text to the document's form: CR LF and LF break paragraphs, a lone CR is a soft break.
QString pastedToDocument(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                out += QLatin1Char('\n');
                ++i;
            } else {
                out += kSoftBreak;
            }
        } else {
            out += c;
        }
    }
    return out;
}

/// The document's form back to the model's line breaks: paragraph breaks as CR LF, soft breaks as CR.
QString modelText(QStringView text)
{
    qsizetype breaks = 0;
    for (const QChar c : text)
        breaks += isParagraphBreak(c) ? 1 : 0;
    // Sized once: no grown-out buffer with key material is left behind.
    QString out;
    out.reserve(text.size() + breaks);
    for (const QChar c : text) {
        if (c == kSoftBreak)
            out += QLatin1Char('\r');
        else if (isParagraphBreak(c))
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

/// A memo's text may be key material (the pads): wiped when its last holder lets go.
std::shared_ptr<const std::string> wipedOnRelease(std::string* text)
{
    return std::shared_ptr<const std::string>(text, [](const std::string* held) {
        auto* text = const_cast<std::string*>(held);
        explicit_bzero(text->data(), text->size());
        delete text;
    });
}

/// Byte text is already in the model's form when every LF follows a CR: a pad file as written.
bool inModelForm(std::string_view text)
{
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
        if (i == 0 || text[i - 1] != '\r')
            return false;
    return true;
}

/// The text as Text() reads it back from the document built of it.
std::string modelForm(std::string_view text, bool bytes)
{
    if (bytes) {
        if (inModelForm(text))
            return std::string(text);
        std::size_t loneLineFeeds = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            loneLineFeeds += text[i] == '\n' && (i == 0 || text[i - 1] != '\r') ? 1 : 0;
        // Sized once: no grown-out buffer with key material is left behind.
        std::string out;
        out.reserve(text.size() + loneLineFeeds);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                out += '\r';
            out += text[i];
        }
        return out;
    }
    // As the document reads UTF-8: paragraph and frame marks break lines too, and a line separator is a soft break.
    QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const auto breaksLine = [](QChar c) {
        return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
    };
    qsizetype widened = 0;
    for (qsizetype i = 0; i < in.size(); ++i)
        widened += breaksLine(in.at(i)) && (in.at(i) != QLatin1Char('\n') || i == 0 || in.at(i - 1) != QLatin1Char('\r'))
            ? 1 : 0;
    QString out;
    out.reserve(in.size() + widened);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        if (c == QLatin1Char('\r') && i + 1 < in.size() && in.at(i + 1) == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
            ++i;
        } else if (breaksLine(c)) {
            out += QLatin1String("\r\n");
        } else if (c == kSoftBreak) {
            out += QLatin1Char('\r');
        } else {
            out += c;
        }
    }
    QByteArray encoded = out.toUtf8();
    std::string model(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    wipe(in);
    wipe(out);
    wipe(encoded);
    return model;
}

/// The lines joined as SetLines gives them, each followed by CR LF, but the one at skip; sized once.
std::string joinedLines(const std::vector<std::string>& lines, std::size_t skip)
{
    std::size_t size = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        size += i == skip ? 0 : lines[i].size() + 2;
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == skip)
            continue;
        text += lines[i];
        text += "\r\n";
    }
    return text;
}

} // namespace

QString ToDocumentText(std::string_view text, bool bytes)
{
    const auto size = static_cast<qsizetype>(text.size());
    QString read = bytes ? QString::fromLatin1(text.data(), size) : QString::fromUtf8(text.data(), size);
    QString document = pastedToDocument(read);
    wipe(read);
    return document;
}

std::string FromDocumentText(QStringView text, bool bytes, std::string_view ending)
{
    std::string out;
    if (bytes) {
        // One byte a character (as toLatin1), two for a paragraph break.
        std::size_t breaks = 0;
        for (const QChar c : text)
            breaks += isParagraphBreak(c) ? 1 : 0;
        out.reserve(static_cast<std::size_t>(text.size()) + breaks + ending.size());
        for (const QChar c : text) {
            if (c == kSoftBreak)
                out += '\r';
            else if (isParagraphBreak(c))
                out += "\r\n";
            else
                out += c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
        }
        out += ending;
        return out;
    }
    QString model = modelText(text);
    QByteArray encoded = model.toUtf8();
    out.reserve(static_cast<std::size_t>(encoded.size()) + ending.size());
    out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    out += ending;
    wipe(model);
    wipe(encoded);
    return out;
}


TMemo::TMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

std::string TMemo::Text() const
{
    if (m_deferredText)
        return std::string(deferredText());
    // The document's characters in one copy, converted into a string sized once.
    QString raw = document()->toRawText();
    std::string out = FromDocumentText(raw, m_byteText);
    wipe(raw);
    return out;
}

void TMemo::SetText(std::string_view text)
{
    if (m_deferredText || ShowsHeadOnly()) {
        setDeferred(wipedOnRelease(new std::string(modelForm(text, m_byteText))), 0);
        waitingTextChanged();
        return;
    }
    QString shown = ToDocumentText(text, m_byteText);
    setPlainText(shown);
    wipe(shown);
}

void TMemo::SetTextLater(std::shared_ptr<const std::string> text)
{
    if (isVisible() && !ShowsHeadOnly()) {
        SetText(*text);
        return;
    }
    // A pad file's read is usually in the model's form already and is shared as it is.
    if (!m_byteText || !inModelForm(*text))
        text = wipedOnRelease(new std::string(modelForm(*text, m_byteText)));
    setDeferred(std::move(text), 0);
    waitingTextChanged();
}

void TMemo::ApplyDeferredText() const
{
    if (!m_deferredText)
        return;
    // The memo's text does not change here, only the document that shows it is built.
    auto* self = const_cast<TMemo*>(this);
    const std::shared_ptr<const std::string> text = m_deferredText;
    const std::size_t from = m_deferredFrom;
    self->setDeferred(nullptr, 0);
    deliverPendingGeometry(self);
    deliverPendingGeometry(self->viewport());
    QString shown = ToDocumentText(std::string_view(*text).substr(from), m_byteText);
    self->showInDocument(shown);
    wipe(shown);
}

void TMemo::showInDocument(const QString& text)
{
    // The document changes, the memo's text does not.
    m_applyingDeferred = true;
    setPlainText(text);
    m_applyingDeferred = false;
}

void TMemo::waitingTextChanged()
{
    m_headLines = -1;
    deferredTextChanged();
    layOutHead();
}

int TMemo::headLinesNeeded() const
{
    // The smaller of the two line steps a font can have, so that the lines always reach the bottom; two more for
    // a line cut by the bottom edge and for rounding.
    const QFontMetricsF metrics(font());
    const qreal step = std::max<qreal>(1, std::min(metrics.height(), metrics.lineSpacing()));
    return static_cast<int>(std::ceil(height() / step)) + 2;
}

void TMemo::layOutHead()
{
    if (!m_deferredText || !ShowsHeadOnly() || !isVisible())
        return;
    const int lines = headLinesNeeded();
    if (m_headLines >= lines)
        return;
    const std::string_view text = deferredText();
    std::size_t end = 0;
    for (int i = 0; i < lines && end < text.size(); ++i) {
        const std::size_t lineFeed = text.find('\n', end);
        end = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
    }
    // The document shows the first lines of the text.
    QString shown = ToDocumentText(text.substr(0, end), m_byteText);
    showInDocument(shown);
    wipe(shown);
    m_headLines = lines;
}

void TMemo::SetShowsHeadWhileDisabled(bool head)
{
    m_headWhileDisabled = head;
}

void TMemo::SetKeepsDocumentWhenDisabled(bool keeps)
{
    m_keepsDocumentWhenDisabled = keeps;
}

void TMemo::SetTextColour(const QColor& colour)
{
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Text, colour);
    setPalette(colours);
}

void TMemo::setDeferred(std::shared_ptr<const std::string> text, std::size_t from)
{
    m_deferredText = std::move(text);
    m_deferredFrom = from;
    m_headLines = -1;
    std::vector<std::size_t>().swap(m_lineStarts);
    m_lineStartsCounted = false;
}

std::string_view TMemo::deferredText() const
{
    return std::string_view(*m_deferredText).substr(m_deferredFrom);
}

const std::vector<std::size_t>& TMemo::deferredLineStarts() const
{
    if (!m_lineStartsCounted) {
        const std::string& text = *m_deferredText;
        const char* data = text.data();
        std::size_t at = m_deferredFrom;
        // The empty remainder after the last break is no line.
        while (at < text.size()) {
            m_lineStarts.push_back(at);
            const void* lineFeed = std::memchr(data + at, '\n', text.size() - at);
            if (!lineFeed)
                break;
            at = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - data) + 1;
        }
        m_lineStartsCounted = true;
    }
    return m_lineStarts;
}

std::size_t TMemo::deferredLineStart(std::size_t index) const
{
    const std::vector<std::size_t>& starts = deferredLineStarts();
    return index < starts.size() ? starts[index] - m_deferredFrom : deferredText().size();
}

void TMemo::dropDeferredFrontLines(std::size_t count)
{
    const std::vector<std::size_t>& starts = deferredLineStarts();
    if (count >= starts.size()) {
        setDeferred(m_deferredText, m_deferredText->size());
    } else if (count > 0) {
        m_deferredFrom = starts[count];
        m_lineStarts.erase(m_lineStarts.begin(), m_lineStarts.begin() + static_cast<std::ptrdiff_t>(count));
    }
    const std::string_view rest = deferredText();
    if (!rest.empty() && rest.back() != '\n') {
        auto* ended = new std::string;
        ended->reserve(rest.size() + 2);
        ended->append(rest);
        ended->append("\r\n");
        setDeferred(wipedOnRelease(ended), 0);
    }
    waitingTextChanged();
}

void TMemo::shareDeferredText(const TMemo& other)
{
    setDeferred(other.m_deferredText, other.m_deferredFrom);
    if (other.m_lineStartsCounted) {
        m_lineStarts = other.m_lineStarts;
        m_lineStartsCounted = true;
    }
    waitingTextChanged();
}

void TMemo::Clear()
{
    const bool wasDeferred = TextIsDeferred();
    setDeferred(nullptr, 0);
    clear();
    if (wasDeferred)
        deferredTextChanged();
}

int TMemo::LineCount() const
{
    if (m_deferredText)
        return static_cast<int>(deferredLineStarts().size());
    const int blocks = document()->blockCount();
    return document()->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

std::string TMemo::Line(int index) const
{
    if (m_deferredText) {
        const std::vector<std::size_t>& starts = deferredLineStarts();
        if (index < 0 || static_cast<std::size_t>(index) >= starts.size())
            return std::string();
        const std::string& text = *m_deferredText;
        const auto i = static_cast<std::size_t>(index);
        // Every LF follows a CR in the model's form: the break is two bytes.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 2
            : !text.empty() && text.back() == '\n' ? text.size() - 2
                                                   : text.size();
        return text.substr(starts[i], end - starts[i]);
    }
    QString line = document()->findBlockByNumber(index).text();
    std::string model = FromDocumentText(line, m_byteText);
    wipe(line);
    return model;
}

void TMemo::DeleteLine(int index)
{
    std::vector<std::string> lines = Lines();
    if (index >= 0 && index < static_cast<int>(lines.size())) {
        std::string text = joinedLines(lines, static_cast<std::size_t>(index));
        SetText(text);
        wipe(text);
    }
    for (std::string& line : lines)
        wipe(line);
}

std::vector<std::string> TMemo::Lines() const
{
    std::vector<std::string> lines;
    const int count = LineCount();
    lines.reserve(static_cast<std::size_t>(count));
    if (m_deferredText) {
        for (int i = 0; i < count; ++i)
            lines.push_back(Line(i));
        return lines;
    }
    // The document's characters in one copy, cut at its paragraph breaks.
    QString raw = document()->toRawText();
    const QStringView all(raw);
    qsizetype start = 0;
    for (int i = 0; i < count; ++i) {
        qsizetype end = raw.indexOf(QChar::ParagraphSeparator, start);
        if (end < 0)
            end = raw.size();
        lines.push_back(FromDocumentText(all.sliced(start, end - start), m_byteText));
        start = end + 1;
    }
    wipe(raw);
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines)
{
    std::string text = joinedLines(lines, lines.size());
    SetText(text);
    wipe(text);
}

void TMemo::SetSelStart(int position)
{
    ApplyDeferredText();
    QTextCursor cursor = textCursor();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(std::clamp(position, 0, end));
    setTextCursor(cursor);
}

void TMemo::SelectAll()
{
    ApplyDeferredText();
    selectAll();
}

void TMemo::CopyToClipboard()
{
    ApplyDeferredText();
    copy();
}

void TMemo::PasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasText())
        insertFromMimeData(data);
}

int TMemo::roomLeft() const
{
    ApplyDeferredText();
    if (m_maxLength <= 0)
        return std::numeric_limits<int>::max();
    const int length = document()->characterCount() - 1;
    const int selected = static_cast<int>(textCursor().selectedText().size());
    return std::max(0, m_maxLength - (length - selected));
}

void TMemo::insertModelText(const QString& text)
{
    const QString fitting = text.left(roomLeft());
    if (!fitting.isEmpty() || textCursor().hasSelection())
        insertPlainText(fitting);
}

bool TMemo::event(QEvent* event)
{
    // Keys can reach a memo that was never shown; they work on its text. A disabled one takes none.
    if (ShowsHeadOnly())
        return QPlainTextEdit::event(event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
        ApplyDeferredText();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

bool TMemo::viewportEvent(QEvent* event)
{
    if (ShowsHeadOnly())
        return QPlainTextEdit::viewportEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        ApplyDeferredText();
        break;
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
}

void TMemo::showEvent(QShowEvent* event)
{
    if (ShowsHeadOnly())
        layOutHead();
    else
        ApplyDeferredText();
    QPlainTextEdit::showEvent(event);
}

void TMemo::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (!m_headWhileDisabled)
        return;
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            // Unlocked for editing: the whole text, as a memo that was never disabled.
            if (isVisible())
                ApplyDeferredText();
        } else if (!m_deferredText && !m_keepsDocumentWhenDisabled) {
            // The text, edited or not, goes back to the text model; the document keeps only what shows, or
            // nothing until it is shown.
            std::string* text = new std::string(Text());
            setDeferred(wipedOnRelease(text), 0);
            if (isVisible()) {
                layOutHead();
            } else {
                showInDocument(QString());
            }
        }
        // Otherwise the memo keeps the document it was edited in, with its caret and the line it was scrolled to,
        // until a new text comes.
    } else if (event->type() == QEvent::FontChange) {
        m_headLines = -1;
        layOutHead();
    }
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    layOutHead();
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    QChar key = deliveredChar(event);
    if (!OnKeyPress) {
        // Shift+Enter would insert a soft break, which reads back as a lone CR: every Enter is a line break.
        if (key == QChar(13) && !isReadOnly()) {
            if (roomLeft() > 0)
                textCursor().insertBlock();
            ensureCursorVisible();
            return;
        }
        if (key.unicode() >= 32 && roomLeft() <= 0 && !textCursor().hasSelection())
            return;
        QPlainTextEdit::keyPressEvent(event);
        return;
    }

    if (key.isNull()) {
        // Keys without a character are not filtered, but the keyboard's paste, cut, undo and redo would bring
        // characters past the filter.
        if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
            || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
            QApplication::beep();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        return;
    }

    OnKeyPress(key);
    if (key.isNull())
        return;
    switch (key.unicode()) {
    case 3:
        copy();
        return;
    case 8:
        QPlainTextEdit::keyPressEvent(event);
        return;
    case 13:
        if (roomLeft() > 0)
            textCursor().insertBlock();
        ensureCursorVisible();
        return;
    case 22:
        PasteFromClipboard();
        return;
    case 24:
        cut();
        return;
    default:
        break;
    }
    if (key.unicode() < 32)
        return;
    QString text = event->text();
    if (text.isEmpty())
        text = QString(key);
    else
        text[0] = key;
    insertModelText(text);
    ensureCursorVisible();
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (!OnKeyPress || event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QString filtered;
    for (QChar c : event->commitString()) {
        OnKeyPress(c);
        if (!c.isNull() && c.unicode() >= 32)
            filtered += c;
    }
    QInputMethodEvent copy(event->preeditString(), event->attributes());
    copy.setCommitString(filtered.left(roomLeft()), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&copy);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // The X11 selection paste would bring characters past the key filter.
    if (OnKeyPress && event->button() == Qt::MiddleButton)
        return;
    QPlainTextEdit::mouseReleaseEvent(event);
}

void TMemo::dragEnterEvent(QDragEnterEvent* event)
{
    if (OnKeyPress || isReadOnly()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void TMemo::dropEvent(QDropEvent* event)
{
    if (OnKeyPress || isReadOnly()) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

QMimeData* TMemo::createMimeDataFromSelection() const
{
    ApplyDeferredText();
    auto* data = new QMimeData;
    data->setText(modelText(textCursor().selectedText()));
    return data;
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    ApplyDeferredText();
    if (!source || !source->hasText())
        return;
    insertModelText(pastedToDocument(source->text()));
    ensureCursorVisible();
}
