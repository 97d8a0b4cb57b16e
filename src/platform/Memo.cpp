#include "Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

constexpr QChar kSoftBreak = QChar::LineSeparator;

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
QString modelText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (c == kSoftBreak)
            out += QLatin1Char('\r');
        else if (c == QChar::ParagraphSeparator || c == QLatin1Char('\n'))
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

} // namespace

QString ToDocumentText(std::string_view text, bool bytes)
{
    const auto size = static_cast<qsizetype>(text.size());
    return pastedToDocument(bytes ? QString::fromLatin1(text.data(), size) : QString::fromUtf8(text.data(), size));
}

std::string FromDocumentText(const QString& text, bool bytes)
{
    const QString model = modelText(text);
    const QByteArray encoded = bytes ? model.toLatin1() : model.toUtf8();
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}


TMemo::TMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

std::string TMemo::Text() const
{
    std::string out;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin())
            out += "\r\n";
        out += FromDocumentText(block.text(), m_byteText);
    }
    return out;
}

void TMemo::SetText(std::string_view text)
{
    setPlainText(ToDocumentText(text, m_byteText));
}

void TMemo::Clear()
{
    clear();
}

int TMemo::LineCount() const
{
    const int blocks = document()->blockCount();
    return document()->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

std::string TMemo::Line(int index) const
{
    return FromDocumentText(document()->findBlockByNumber(index).text(), m_byteText);
}

void TMemo::DeleteLine(int index)
{
    std::vector<std::string> lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return;
    lines.erase(lines.begin() + index);
    SetLines(lines);
}

std::vector<std::string> TMemo::Lines() const
{
    std::vector<std::string> lines;
    const int count = LineCount();
    lines.reserve(static_cast<std::size_t>(count));
    QTextBlock block = document()->begin();
    for (int i = 0; i < count; ++i, block = block.next())
        lines.push_back(FromDocumentText(block.text(), m_byteText));
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    SetText(text);
}

void TMemo::SetSelStart(int position)
{
    QTextCursor cursor = textCursor();
    const int end = document()->characterCount() - 1;
    cursor.setPosition(std::clamp(position, 0, end));
    setTextCursor(cursor);
}

void TMemo::PasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasText())
        insertFromMimeData(data);
}

int TMemo::roomLeft() const
{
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
    auto* data = new QMimeData;
    data->setText(modelText(textCursor().selectedText()));
    return data;
}

void TMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    insertModelText(pastedToDocument(source->text()));
    ensureCursorVisible();
}
