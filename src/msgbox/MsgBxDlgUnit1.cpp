#include "MsgBxDlgUnit1.h"

#include "GradientButton.h"
#include "WindowLook.h"
#include "WindowPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <initializer_list>
#include <utility>

TMsgBxDlg1* MsgBxDlg1 = nullptr;

namespace {

constexpr int kLabelWidth = 281;       // the message label's minimum width, and its maximum when it wraps
constexpr qsizetype kShownChars = 255; // the label shows at most this many characters
constexpr int kCaretEnd = 10000;       // caret position that means "after any text the field can hold"

QColor Navy() { return QColor(0, 0, 128); }
QColor Cream() { return QColor(231, 223, 173); }

std::function<void(TMsgBxDlg1&)>& ShownHook()
{
    static std::function<void(TMsgBxDlg1&)> hook;
    return hook;
}

// The main window, and where it last showed. While the window manager frames a window that is being shown, and
// once it is hidden, the window's place is the window manager's (openbox first puts it at the screen's corner, and
// puts a hidden one back at its frame's corner); the box goes where the user last saw the main window. That place
// is read whenever the window shows on the screen or moves there.
class MainFormWatch : public QObject {
public:
    QPointer<QWidget> form;
    QPointer<QWindow> window;
    QRect lastShown;

    void watch(QWidget* widget)
    {
        if (form)
            form->removeEventFilter(this);
        if (window)
            window->removeEventFilter(this);
        form = widget;
        window = nullptr;
        lastShown = QRect();
        if (form)
            form->installEventFilter(this);
        watchWindow();
    }

    QRect rect()
    {
        if (!form)
            return QRect();
        watchWindow();
        noteWhereShown();
        return lastShown.isNull() ? form->geometry() : lastShown;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form && event->type() == QEvent::Show)
            watchWindow();  // the native window exists from the first show on
        else if (watched == window && (event->type() == QEvent::Expose || event->type() == QEvent::Move))
            noteWhereShown();
        return false;
    }

private:
    void watchWindow()
    {
        if (window || !form || !form->windowHandle())
            return;
        window = form->windowHandle();
        window->installEventFilter(this);
    }

    void noteWhereShown()
    {
        if (form && form->isVisible() && window && window->isExposed())
            lastShown = WindowAreaOnScreen(*form);
    }
};

MainFormWatch& MainForm()
{
    static MainFormWatch watch;
    return watch;
}

QFrame* Panel(QWidget* parent, const QColor& colour)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    SetColour(panel, QPalette::Window, colour);
    return panel;
}

QLabel* PlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // message texts carry characters taken from cipher text
    label->setText(text);
    return label;
}

// The warning sign: yellow triangle, black exclamation mark, transparent around it.
QPixmap WarningIcon()
{
    QPixmap pixmap(30, 31);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(15.0, 2.0);
    triangle.lineTo(28.5, 28.0);
    triangle.lineTo(1.5, 28.0);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(120, 90, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(255, 214, 0));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(13.4, 9.5, 3.2, 11.5), 1.5, 1.5);
    painter.drawEllipse(QRectF(13.3, 22.3, 3.4, 3.4));
    return pixmap;
}

// Position `count` characters after `from`. A character is a code point of the decoded UTF-8 text, so a cut never
// splits a surrogate pair.
qsizetype AdvanceChars(const QString& text, qsizetype from, qsizetype count)
{
    qsizetype pos = from;
    for (; count > 0 && pos < text.size(); --count) {
        const bool pair =
            text.at(pos).isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate();
        pos += pair ? 2 : 1;
    }
    return pos;
}

// The part of the text that the label shows, from character `skip` on, at most 255 characters. Qt would draw a
// lone CR as a blank; the messages use it as their line break.
QString ShownPart(const QString& text, qsizetype skip)
{
    const qsizetype begin = AdvanceChars(text, 0, skip);
    const qsizetype end = AdvanceChars(text, begin, kShownChars);
    QString part = text.mid(begin, end - begin);
    part.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    part.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return part;
}

} // namespace

bool CenterMouseOnControl(QWidget* control, int x, int y)
{
    const QPoint centre(control->width() / 2 + x, control->height() / 2 + y);
    QCursor::setPos(control->mapToGlobal(centre));
    return true;
}

TMsgBxDlg1::TMsgBxDlg1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setModal(true);
    // A close request on the box must never end the program, even when no other window shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    SetColour(this, QPalette::Window, Cream());
    SetColour(this, QPalette::WindowText, Navy());

    CentralMsgBxLabelPanel1 = Panel(this, Navy());
    CentralMsgBxLabelPanel1->move(0, 0);
    CentralMsgBxLabelPanel2 = Panel(CentralMsgBxLabelPanel1, Cream());
    CentralMsgBxLabelPanel2->move(4, 4);
    CentralMsgBxLabelPanel2->installEventFilter(this);

    Image3 = new QLabel(CentralMsgBxLabelPanel2);
    Image3->setGeometry(11, 9, 30, 31);
    Image3->setPixmap(WarningIcon());

    CentralMsgBxLabelLabelWarning = PlainLabel(QStringLiteral("Warning"), CentralMsgBxLabelPanel2);
    CentralMsgBxLabelLabelWarning->setFont(Verdana(24, true));
    CentralMsgBxLabelLabelWarning->move(46, 8);
    CentralMsgBxLabelLabelWarning->adjustSize();

    CentralMsgBxLabel = PlainLabel(QString(), CentralMsgBxLabelPanel2);
    CentralMsgBxLabel->setFont(Verdana(11));
    CentralMsgBxLabel->setMinimumWidth(kLabelWidth);
    CentralMsgBxLabel->move(9, 44);

    // Created before Show1, so that in mode 21 the entry field is first in the focus chain.
    MsgBxMaskEdit1 = new QLineEdit(CentralMsgBxLabelPanel2);
    MsgBxMaskEdit1->setGeometry(11, 0, kLabelWidth, 22);
    MsgBxMaskEdit1->setFont(Verdana(11));
    MsgBxMaskEdit1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    MsgBxMaskEdit1->installEventFilter(this);
    // Masked from the start, so that typed text never shows in clear before the first activation.
    SetEntryMasked(true);

    Show1 = new QCheckBox(CentralMsgBxLabelPanel2);
    Show1->setGeometry(10, 0, 20, 19);

    ShowPanel1 = PlainLabel(QStringLiteral("Show"), CentralMsgBxLabelPanel2);
    ShowPanel1->setFont(Verdana(11));
    ShowPanel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ShowPanel1->setGeometry(26, 0, 33, 19);

    OkPanel = Panel(CentralMsgBxLabelPanel2, Cream());
    OkPanel->resize(71, 25);
    CentralMsgBxButtonOK2 = new TBGRAButton(QStringLiteral("OK"), OkPanel);
    CentralMsgBxButtonOK2->setGeometry(0, 1, 71, 24);

    // Filled, and in front: it hides the one-button row completely, also in the gap between its buttons.
    OkCancelPanel = Panel(CentralMsgBxLabelPanel2, Cream());
    OkCancelPanel->resize(144, 25);
    CentralMsgBxButtonOK = new TBGRAButton(QStringLiteral("OK"), OkCancelPanel);
    CentralMsgBxButtonOK->setGeometry(0, 1, 71, 24);
    CentralMsgBxButtonCancel = new TBGRAButton(QStringLiteral("Cancel"), OkCancelPanel);
    CentralMsgBxButtonCancel->setGeometry(73, 1, 71, 24);
    OkCancelPanel->raise();

    connect(Show1, &QCheckBox::toggled, this, &TMsgBxDlg1::Show1Click);
    connect(CentralMsgBxButtonOK2, &QPushButton::clicked, this, &TMsgBxDlg1::CentralMsgBxButtonOK2Click);
    connect(CentralMsgBxButtonOK, &QPushButton::clicked, this, &TMsgBxDlg1::CentralMsgBxButtonOKClick);
    connect(CentralMsgBxButtonCancel, &QPushButton::clicked, this, &TMsgBxDlg1::CentralMsgBxButtonCancelClick);
}

TMsgBxDlg1::~TMsgBxDlg1()
{
    if (MsgBxDlg1 == this)
        MsgBxDlg1 = nullptr;
}

void TMsgBxDlg1::SetShownHook(std::function<void(TMsgBxDlg1& box)> hook)
{
    ShownHook() = std::move(hook);
}

void TMsgBxDlg1::SetMainForm(QWidget* form)
{
    MainForm().watch(form);
}

void TMsgBxDlg1::CentralMessagesRtn(int mode, const std::string& text, std::string& answer)
{
    MsgBxMode = mode;
    MsgBxText = text;
    setResult(0);
    exec();
    MsgBxAnswer = MsgBxMaskEdit1->text().toStdString();
    MsgBxMaskEdit1->clear();
    answer = MsgBxAnswer;
}

bool TMsgBxDlg1::ButtonParams(const std::string& first, const std::string& second)
{
    CentralMsgBxButtonOK->setText(QString::fromStdString(first));
    CentralMsgBxButtonOK2->setText(QString::fromStdString(first));
    CentralMsgBxButtonCancel->setText(QString::fromStdString(second));
    return true;
}

int TMsgBxDlg1::TakeModalResult()
{
    const int modalResult = result();
    setResult(0);
    return modalResult;
}

bool TMsgBxDlg1::MsgBoxParams(const QColor& background, const QColor& text)
{
    SetEntryColours(background, text);
    return true;
}

void TMsgBxDlg1::reject()
{
}

void TMsgBxDlg1::FormShow()
{
    CentralMsgBxLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MsgBxMaskEdit1->clear();

    const QString text = QString::fromStdString(MsgBxText);
    const bool starred = text.startsWith(QLatin1String("C*"));
    const bool entry = MsgBxMode == MsgBxModeInput;
    const bool compact = !entry && (starred || text.startsWith(QLatin1String("C>")));

    for (QWidget* control : std::initializer_list<QWidget*>{MsgBxMaskEdit1, Show1, ShowPanel1}) {
        if (entry) {
            control->show();
        } else {
            // A hidden control must not keep the focus: in modes 1 and 2 no key may reach the entry field.
            control->clearFocus();
            control->hide();
        }
    }

    int labelWidth = kLabelWidth;
    int labelHeight = 0;
    int panel1Width = 310;
    int panel2Width = 303;
    if (compact) {
        if (starred)
            CentralMsgBxLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        CentralMsgBxLabel->setMaximumWidth(QWIDGETSIZE_MAX);
        CentralMsgBxLabel->setWordWrap(false);
        CentralMsgBxLabel->setText(ShownPart(text, 2));
        const QSize line = CentralMsgBxLabel->sizeHint();
        labelWidth = std::max(kLabelWidth, line.width());
        labelHeight = line.height();
        panel1Width = labelWidth + 25;
        panel2Width = labelWidth + 18;
    } else {
        // Standard and entry layouts; mode 21 knows only the "C*" prefix.
        const bool stripped = entry && starred;
        if (stripped)
            CentralMsgBxLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        CentralMsgBxLabel->setMaximumWidth(kLabelWidth);
        CentralMsgBxLabel->setWordWrap(true);
        CentralMsgBxLabel->setText(ShownPart(text, stripped ? 2 : 0));
        labelHeight = CentralMsgBxLabel->heightForWidth(kLabelWidth);
        if (labelHeight < 0) // Qt measures nothing for an empty text, which still shows as one empty line
            labelHeight = CentralMsgBxLabel->sizeHint().height();
    }
    CentralMsgBxLabel->setGeometry(9, 44, labelWidth, labelHeight);

    const int panel2Height = labelHeight + (entry ? 109 : 80);
    const int rowsTop = panel2Height - 27;
    if (entry) {
        MsgBxMaskEdit1->move(11, CentralMsgBxLabel->y() + labelHeight + 7);
        Show1->move(10, rowsTop + 2);
        ShowPanel1->move(26, rowsTop + 2);
    }
    CentralMsgBxLabelPanel2->setGeometry(4, 4, panel2Width, panel2Height);
    CentralMsgBxLabelPanel1->setGeometry(0, 0, panel1Width, panel2Height + 7);
    // One pixel narrower and lower than the frame panel: the frame shows 4 pixels left and top, 2 right and bottom.
    // Fixed at every showing: a window manager would otherwise let the user resize the borderless box (openbox with
    // Alt and the right button), leaving its panels small in an empty field.
    setFixedSize(panel1Width - 1, panel2Height + 6);

    // Over the main window even while it is hidden; the box may stick out of the screen.
    QRect over = MainForm().rect();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (over.isNull() && screen)
        over = screen->availableGeometry();
    move(over.left() + over.width() / 2 - width() / 2, over.top() + over.height() / 2 - height() / 2);

    const int half = panel2Width / 2;
    OkPanel->move(half - 35, rowsTop);
    OkCancelPanel->move(half - 72, rowsTop);

    if (MsgBxMode == MsgBxModeOK) {
        OkCancelPanel->hide();
        OkPanel->show();
    } else if (MsgBxMode == MsgBxModeOKCancel || entry) {
        OkPanel->show();
        OkCancelPanel->show();
        OkCancelPanel->raise();
    }

    CenterMouseOnControl(OkCancelPanel, 0, 0);
    update();
}

void TMsgBxDlg1::FormActivate()
{
    if (!MsgBxFirstActivate)
        return;
    SetEntryMasked(true);
    MsgBxFirstActivate = false;
}

void TMsgBxDlg1::FormClose()
{
    CentralMsgBxLabelLabelWarning->setText(QStringLiteral("Warning"));
    CentralMsgBxLabelLabelWarning->adjustSize();
    Show1->setChecked(false);
}

void TMsgBxDlg1::CentralMsgBxLabelPanel2MouseDown(const QPoint& globalPos, const QPoint& posInBox)
{
    // The box moves itself by the pointer's movement on the screen: a move handed to the window manager
    // (startSystemMove) sometimes threw the box far off under openbox. Where the box stands comes from the press
    // itself: after the box was hidden and shown again, Qt may still hold a place the window manager reported late.
    m_dragging = true;
    m_dragPressPos = globalPos;
    m_dragStartPos = globalPos - posInBox;
}

void TMsgBxDlg1::DragTo(const QPoint& globalPos)
{
    // From the place at the press, never from pos(): the window system reports the box's earlier places late.
    move(m_dragStartPos + (globalPos - m_dragPressPos));
}

void TMsgBxDlg1::MsgBxMaskEdit1KeyPress()
{
    EndWith(1);
}

void TMsgBxDlg1::Show1Click()
{
    SetEntryMasked(!Show1->isChecked());
    // A hidden field cannot take the focus (the resets run also while the box is closing).
    if (MsgBxMaskEdit1->isVisible())
        MsgBxMaskEdit1->setFocus(Qt::OtherFocusReason);
    MsgBxMaskEdit1->setCursorPosition(static_cast<int>(std::min<qsizetype>(kCaretEnd, MsgBxMaskEdit1->text().size())));
}

void TMsgBxDlg1::CentralMsgBxButtonOK2Click()
{
    EndWith(1);
}

void TMsgBxDlg1::CentralMsgBxButtonOKClick()
{
    EndWith(1);
}

void TMsgBxDlg1::CentralMsgBxButtonCancelClick()
{
    EndWith(2);
}

void TMsgBxDlg1::ResetBxBtn()
{
    CentralMsgBxButtonOK->setText(QStringLiteral("OK"));
    CentralMsgBxButtonOK2->setText(QStringLiteral("OK"));
    CentralMsgBxButtonCancel->setText(QStringLiteral("Cancel"));
    SetEntryColours(Qt::white, Navy());
    CentralMsgBxButtonOK->update();
    CentralMsgBxButtonOK2->update();
    CentralMsgBxButtonCancel->update();
    MsgBxMaskEdit1->update();
    Show1->setChecked(false);
}

void TMsgBxDlg1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system showing the box again (after a minimise) is not a new message.
    if (event->spontaneous())
        return;
    m_dragging = false;
    FormShow();
    QTimer::singleShot(0, this, [this] {
        const auto hook = ShownHook();
        if (hook && isVisible())
            hook(*this);
    });
}

void TMsgBxDlg1::closeEvent(QCloseEvent* event)
{
    // The buttons end the box through done(), which sends no close event: this is a close request of the window
    // system. It answers like the second button, but keeps the captions and colours set for this call.
    if (isVisible()) {
        setResult(2);
        FormClose();
        done(2);
    }
    event->accept();
}

void TMsgBxDlg1::keyPressEvent(QKeyEvent* event)
{
    // No key answers the box: QDialog would take Escape as reject and Enter as the default button.
    event->accept();
}

void TMsgBxDlg1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(event);
}

bool TMsgBxDlg1::eventFilter(QObject* watched, QEvent* event)
{
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                            || event->type() == QEvent::MouseButtonRelease;
    if (watched == CentralMsgBxLabelPanel2 && mouseEvent) {
        // The panel holds the pointer from the press to the release of its buttons, wherever the pointer goes.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A second button held down during a drag changes nothing.
            if (m_dragging && (mouse->buttons() & ~mouse->button()))
                return true;
            // Presses on the labels, the icon and the button rows come up to the panel too; only its bare surface
            // drags.
            if (!CentralMsgBxLabelPanel2->childAt(mouse->position().toPoint())) {
                CentralMsgBxLabelPanel2MouseDown(mouse->globalPosition().toPoint(),
                                                 CentralMsgBxLabelPanel2->mapTo(this, mouse->position().toPoint()));
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging && mouse->buttons() == Qt::NoButton)
                m_dragging = false;  // the release went elsewhere
            if (m_dragging) {
                DragTo(mouse->globalPosition().toPoint());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                DragTo(mouse->globalPosition().toPoint());
                m_dragging = mouse->buttons() != Qt::NoButton;
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (watched == MsgBxMaskEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MsgBxMaskEdit1KeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMsgBxDlg1::EndWith(int modalResult)
{
    setResult(modalResult);
    ResetBxBtn();
    FormClose();
    done(modalResult);
}

void TMsgBxDlg1::SetEntryColours(const QColor& background, const QColor& text)
{
    QPalette palette = MsgBxMaskEdit1->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    MsgBxMaskEdit1->setPalette(palette);
}

void TMsgBxDlg1::SetEntryMasked(bool masked)
{
    MsgBxMaskEdit1->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    QFont font = MsgBxMaskEdit1->font();
    font.setPointSize(masked ? 14 : 8);
    MsgBxMaskEdit1->setFont(font);
}
