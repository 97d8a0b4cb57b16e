/*
 * Builds the main window and runs encryption and decryption between its memos: Memo1 holds the
 * plain text, Memo2 the encoded text. Encrypt normalises, wraps and encodes Memo1, takes key pages
 * from OTPForm2's send pad, subtracts the key and formats the result under the pad's first line.
 * Decrypt checks that line against the message's indicator, takes receive-pad pages, adds the key
 * and decodes. In both, the used pages leave the pad file before any result shows, then leave the
 * live pad and its side view. FormCreate must succeed, locking the program folder, before pads are
 * recovered and shown; each close attempt saves both pads.
 */
#include "Unit1.h"

#include "CipherText.h"
#include "GradientButton.h"
#include "WindowLook.h"
#include "HandlerGuard.h"
#include "HelpOpener.h"
#include "KeyPages.h"
#include "Memo.h"
#include "MsgBxDlgUnit1.h"
#include "OTPCodec.h"
#include "OTPTextChecks.h"
#include "OTPunit3.h"
#include "PadFile.h"
#include "PadFolder.h"
#include "PadMemo.h"
#include "PadSettings.h"
#include "PadText.h"
#include "ProgramLock.h"
#include "ProgramPath.h"
#include "otpunit2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <exception>
#include <limits>
#include <utility>

#include <strings.h>

// The manual-method dialog tests it for null before showing it again.
TForm1* Form1 = nullptr;

namespace {

const QColor kWindowColour(231, 223, 173);
const QColor kTextColour(0, 0, 64);
const QColor kNavy(0, 0, 128);
const QColor kHandleColour(231, 219, 173);

// adjustSize sizes the label to its text before move places its top-left corner.
QLabel* label(QWidget* parent, const char* text, int left, int top, const QFont& font, const QColor& colour)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    SetColour(l, QPalette::WindowText, colour);
    l->adjustSize();
    l->move(left, top);
    return l;
}

TBGRAButton* button(QWidget* parent, const char* caption, int left, int top, int width, int height)
{
    auto* b = new TBGRAButton(QString::fromLatin1(caption), parent);
    b->setGeometry(left, top, width, height);
    return b;
}

// A Window colour is painted only with autoFillBackground on, so it is switched on along with the
// colour.
void colour(QWidget* widget, QPalette::ColorRole role, const QColor& c)
{
    SetColour(widget, role, c);
    if (role == QPalette::Window)
        widget->setAutoFillBackground(true);
}

/// The yellow sight drawn on the Send and Retrieve handles.
QPixmap sightIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 70, 0), 1));
    painter.setBrush(QColor(255, 220, 0));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(5, 5, 6, 6));
    painter.drawLine(QPointF(8, 0), QPointF(8, 5));
    painter.drawLine(QPointF(8, 11), QPointF(8, 16));
    painter.drawLine(QPointF(0, 8), QPointF(5, 8));
    painter.drawLine(QPointF(11, 8), QPointF(16, 8));
    return pixmap;
}

/// The picture of the copy button: the word "Copy" with an upward arrow.
QIcon copyPicture()
{
    QPixmap pixmap(45, 17);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kNavy);
    painter.setFont(Verdana(10, true));
    painter.drawText(QRect(2, 0, 30, 17), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Copy"));
    QPainterPath arrow;
    arrow.moveTo(38, 3);
    arrow.lineTo(43, 9);
    arrow.lineTo(40, 9);
    arrow.lineTo(40, 14);
    arrow.lineTo(36, 14);
    arrow.lineTo(36, 9);
    arrow.lineTo(33, 9);
    arrow.closeSubpath();
    painter.fillPath(arrow, kNavy);
    return QIcon(pixmap);
}

/// The window icon: a pad page.
QIcon programIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(kNavy);
    painter.setBrush(QColor(255, 250, 230));
    painter.drawRect(5, 2, 22, 28);
    painter.setFont(Verdana(7, true));
    painter.drawText(QRect(5, 3, 22, 10), Qt::AlignCenter, QStringLiteral("OTP"));
    for (int y = 15; y <= 27; y += 4)
        painter.drawLine(8, y, 24, y);
    return QIcon(pixmap);
}

/// A drag handle: a panel with its caption and its sight icon; the icon takes presses so that they start nothing.
QFrame* handle(QWidget* parent, const char* caption, const QColor& fontColour, QLabel*& icon)
{
    auto* panel = new QFrame(parent);
    colour(panel, QPalette::Window, kHandleColour);
    auto* text = new QLabel(QString::fromLatin1(caption), panel);
    text->setTextFormat(Qt::PlainText);
    text->setFont(Verdana(11, true));
    colour(text, QPalette::WindowText, fontColour);
    text->setGeometry(0, 0, 82, 19);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The panel's edge before the caption; the five leading blanks then clear the icon with a gap.
    text->setIndent(2);
    // Presses on the caption pass through to the panel, which eventFilter watches. Presses on the
    // icon stop at the icon, where the filter eats them.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon = new QLabel(panel);
    icon->setPixmap(sightIcon());
    // The icon sits within the panel's first 19 pixels, under the caption's leading blanks.
    icon->setGeometry(3, 3, 16, 16);
    return panel;
}

void popupOn(QWidget* widget, QMenu* menu, QWidget* mapFrom)
{
    // The menu opens at pos mapped to the screen from mapFrom. For a memo the signal's pos is
    // relative to its viewport, which is why the memo callers pass the viewport.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [menu, mapFrom](const QPoint& pos) { menu->popup(mapFrom->mapToGlobal(pos)); });
}

void message(const std::string& text)
{
    std::string answer;
    MsgBxDlg1->CentralMessagesRtn(MsgBxModeOK, text, answer);
}

/// Asks a yes/no question; true when the answer is yes.
bool askYes(const std::string& text)
{
    std::string answer;
    MsgBxDlg1->ButtonParams("Yes", "No");
    MsgBxDlg1->CentralMessagesRtn(MsgBxModeOKCancel, text, answer);
    // Only a modal result of 1 counts as yes; any other way of ending the box counts as no.
    return MsgBxDlg1->TakeModalResult() == 1;
}

/// Processes the pending window messages once, then paints the window at once: the wipe that follows paints
/// nothing, and a repaint requested only through the event queue can still be waiting for its turn.
void paintBeforeClosing(QWidget* window)
{
    QCoreApplication::processEvents();
    window->repaint();
}

TPadMemo* padView(QWidget* parent, int left)
{
    auto* view = new TPadMemo(parent);
    view->setGeometry(left, 20, 122, 467);
    view->setReadOnly(true);
    // Disabled and without focus, the views only display pads and take no typing or selection.
    view->setEnabled(false);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFont(Verdana(8));
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("OTP Encryption"));
    setWindowIcon(programIcon());
    setFixedSize(841, 515);
    colour(this, QPalette::Window, kWindowColour);
    setFont(Verdana(11));
    colour(this, QPalette::WindowText, kTextColour);

    Label2 = label(this, "Text Message", 10, 4, Verdana(12), kNavy);
    Memo1 = new TMemo(this);
    Memo1->setGeometry(8, 20, 571, 282);
    Memo1->setFont(Verdana(13));
    Memo1->SetMaxLength(10000);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setUndoRedoEnabled(false);

    // Hidden working field for the key digits; a message of 10000 characters can need 40000 of them.
    Key1 = new QLineEdit(this);
    Key1->setGeometry(8, 290, 825, 24);
    Key1->setMaxLength(std::numeric_limits<int>::max());
    Key1->setFont(CourierNew(13));
    Key1->hide();

    Panel22 = new QFrame(this);
    Panel22->setGeometry(8, 318, 571, 21);
    Clear4 = button(Panel22, "Clear", 4, 2, 39, 17);
    Clear4->setToolTip(QStringLiteral("Clear work area"));
    // The caption is empty because the picture carries the word Copy.
    Copy3 = button(Panel22, "", 44, 2, 45, 17);
    Copy3->setIcon(copyPicture());
    Copy3->setIconSize(QSize(45, 17));
    Copy3->setToolTip(QStringLiteral("Copy work area"));
    // The hints are kept with their buttons, but this window does not display them.
    Clear4->installEventFilter(this);
    Copy3->installEventFilter(this);
    // Retrieve's release runs RetrieveText and Send's release runs SendText, through eventFilter
    // and the press and release handlers.
    Panel2 = handle(Panel22, "     Retrieve", QColor(64, 0, 0), Image4);
    Panel2->setGeometry(201, 1, 82, 19);
    Panel3 = handle(Panel22, "     Send", QColor(128, 0, 0), Image5);
    Panel3->setGeometry(287, 1, 82, 19);

    Label1 = label(this, "Encoded Message", 10, 348, Verdana(11), kTextColour);
    Memo2 = new TMemo(this);
    Memo2->setGeometry(8, 364, 571, 123);
    Memo2->setFont(Verdana(13));
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Label3 = label(this, "Encrypt OTP", 586, 4, Verdana(11), kTextColour);
    DisplaySendOTPRE1 = padView(this, 584);
    Label4 = label(this, "Decrypt OTP", 713, 4, Verdana(11), kTextColour);
    DisplayReceiveOTPRE1 = padView(this, 711);

    EncryptEB1 = button(this, "Encrypt", 156, 492, 106, 20);
    DecryptEB1 = button(this, "Decrypt", 264, 492, 106, 20);
    CloseEB1 = button(this, "Close", 372, 492, 59, 20);
    CreateNewOTP1 = button(this, "Create new OTP", 656, 492, 106, 20);
    Station1SB = button(this, "Pad", 782, 492, 30, 20);
    ParamsButton1 = button(this, "?", 814, 492, 19, 20);

    Panel1 = new QLabel(QStringLiteral("Closing..."), this);
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setGeometry(208, 232, 170, 50);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFont(Verdana(12));
    colour(Panel1, QPalette::Window, Qt::red);
    colour(Panel1, QPalette::WindowText, Qt::yellow);
    Panel1->hide();

    PopupMenu1 = new QMenu(this);
    Clear1 = PopupMenu1->addAction(QStringLiteral("Clear"));
    Paste1 = PopupMenu1->addAction(QStringLiteral("Paste"));
    EditAndPasteChars1 = PopupMenu1->addAction(QStringLiteral("Edit and Paste"));
    // Hidden; its handler does what Paste does.
    EditAndPasteChars1->setVisible(false);
    PopupMenu2 = new QMenu(this);
    Clear2 = PopupMenu2->addAction(QStringLiteral("Clear"));
    Copy1 = PopupMenu2->addAction(QStringLiteral("Copy"));
    popupOn(Memo1, PopupMenu1, Memo1->viewport());
    popupOn(Memo2, PopupMenu2, Memo2->viewport());
    // The Retrieve handle and its icon share Memo2's menu; the Send handle has none.
    popupOn(Panel2, PopupMenu2, Panel2);
    popupOn(Image4, PopupMenu2, Image4);

    setTabOrder(Memo1, Memo2);

    connect(CloseEB1, &QPushButton::clicked, this, Guarded([this] { CloseEB1Click(); }));
    connect(Copy1, &QAction::triggered, this, Guarded([this] { Copy1Click(); }));
    connect(Copy3, &QPushButton::clicked, this, Guarded([this] { Copy3Click(); }));
    connect(Clear1, &QAction::triggered, this, Guarded([this] { Clear1Click(); }));
    connect(Clear2, &QAction::triggered, this, Guarded([this] { Clear2Click(); }));
    connect(Clear4, &QPushButton::clicked, this, Guarded([this] { Clear4Click(); }));
    connect(ParamsButton1, &QPushButton::clicked, this, Guarded([this] { ParamsButton1Click(); }));
    connect(CreateNewOTP1, &QPushButton::clicked, this, Guarded([this] { CreateNewOTP1ButtonClick(); }));
    connect(Station1SB, &QPushButton::clicked, this, Guarded([this] { Station1SBClick(); }));
    connect(EncryptEB1, &QPushButton::clicked, this, Guarded([this] { EncryptEB1Click(); }));
    connect(DecryptEB1, &QPushButton::clicked, this, Guarded([this] { DecryptEB1Click(); }));
    connect(Paste1, &QAction::triggered, this, Guarded([this] { Paste1Click(); }));
    connect(EditAndPasteChars1, &QAction::triggered, this, Guarded([this] { EditAndPasteChars1Click(); }));
    connect(Memo1, &QPlainTextEdit::textChanged, this, Guarded([this] { Memo1Change(); }));
    // The key arrives by reference, so Memo1KeyPress can change it or blank it.
    Memo1->OnKeyPress = [this](QChar& key) { Memo1KeyPress(key); };

    // The filter turns panel presses and releases into drag and transfer calls and swallows the
    // icons' clicks.
    for (QWidget* w : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(Panel3),
                       static_cast<QWidget*>(Image4), static_cast<QWidget*>(Image5)})
        w->installEventFilter(this);
}

TForm1::~TForm1()
{
    // Form1 is nulled only while it still names this window, so destroying another window cannot
    // clear it.
    if (Form1 == this)
        Form1 = nullptr;
}

bool TForm1::FormCreate()
{
    if (ProgramFilePath().find(' ') != std::string::npos) {
        message("Program file or folder path cannot contains\rblanks.  Remove blanks an restart program.");
        m_refused = true;
        return false;
    }
    // Two programs on one folder, or on one pad folder, would each use the same pages.
    std::string refusal;
    // The lock comes before recovery and before the views fill, so no pad file is read or written
    // unless this program holds the folder.
    if (LockProgramFolder(ProgramFolder(), refusal) != ProgramLockResult::Locked) {
        message(refusal);
        m_refused = true;
        return false;
    }
    // Recovery runs before the views fill, so they show the files as recovered.
    recoverPadFiles();
    fillPadViews();
    return true;
}

void TForm1::recoverPadFiles()
{
    // Only in the pad folder the program holds locked: one made since the lock was tried is left as it is.
    std::string reason;
    if (PadFolderStateNow(ProgramFolder(), reason) == PadFolderState::Held) {
        // Each file gets its own RunHandler call, the receive pad first.
        for (const char* fileName : {ReceivePadFileName, SendPadFileName})
            RunHandler([fileName] { RecoverPadFile(ProgramFolder() + fileName); });
    }
    // Runs whatever state the folder was found in.
    DiscardPadSettingsLeftover(PadSettingsPath(ProgramFilePath()));
}

void TForm1::fillPadViews()
{
    FillPadMemo(*DisplaySendOTPRE1, ProgramFolder(), SendPadFileName);
    FillPadMemo(*DisplayReceiveOTPRE1, ProgramFolder(), ReceivePadFileName);
}

void TForm1::FormActivate()
{
    // FormCreate has already filled the views. They are filled again once, on the first
    // activation, and Memo1 takes the focus on every activation.
    if (FirstActivation) {
        FirstActivation = false;
        fillPadViews();
    }
    Memo1->setFocus();
}

void TForm1::savePadFile(const TPadMemo& view, const char* fileName)
{
    savePadText(view, 0, fileName);
}

void TForm1::savePadText(const TPadMemo& pad, std::size_t firstLine, const char* fileName)
{
    // A view that does not hold its file's text writes nothing. A firstLine of 0 writes the whole
    // view; n writes it without its first n lines.
    if (!pad.HoldsFileText())
        return;
    // Only into the folder the pads were loaded from: never over pads of a folder that has taken its path since.
    CheckPadFolderWrite(ProgramFolder(), fileName);
    SavePadFile(ProgramFolder() + fileName, pad.TextFromLine(firstLine));
}

std::exception_ptr TForm1::saveUsedPages(const TPadMemo& pad, std::size_t usedLines, const char* fileName,
                                         const std::function<void()>& restore)
{
    // Returns null when the save is complete. EPadSaveUnfinished is handed back for the caller to
    // rethrow after showing its result. Any other error calls restore and propagates, so the
    // caller drops no lines and shows nothing.
    try {
        savePadText(pad, usedLines, fileName);
    } catch (const EPadSaveUnfinished&) {
        // The pages are gone from the file all the same: the result goes out on them, and the error follows.
        return std::current_exception();
    } catch (...) {
        restore();
        throw;
    }
    return nullptr;
}

void TForm1::FormCloseQuery()
{
    // The receive pad is saved first; an exception from it leaves the send pad unsaved and reaches
    // the caller.
    savePadFile(*DisplayReceiveOTPRE1, ReceivePadFileName);
    savePadFile(*DisplaySendOTPRE1, SendPadFileName);
}

bool TForm1::padFilesHoldTheirViews() const
{
    for (const auto& [view, fileName] : {std::pair{DisplayReceiveOTPRE1, ReceivePadFileName},
                                         std::pair{DisplaySendOTPRE1, SendPadFileName}}) {
        // A view that does not hold its file's text is never saved: a failed close takes nothing from it.
        if (!view->HoldsFileText())
            continue;
        std::string text = view->TextFromLine(0);
        // The folder the pads came from, also when another has taken its path: its files are what would be lost.
        const bool held = PadFileHolds(LoadedPadFilePath(ProgramFolder(), fileName), text);
        explicit_bzero(text.data(), text.size());  // key pages
        if (!held)
            return false;
    }
    return true;
}

void TForm1::WipeFile(const std::string& fileName)
{
    ::WipeFile(fileName);
}

void TForm1::WMSysCommand(int command)
{
    constexpr int scClose = 61536;
    // Every other command is ignored. This one shows Closing..., paints it and asks to close, and
    // the close may still be refused.
    if (command != scClose)
        return;
    Panel1->setVisible(true);
    paintBeforeClosing(this);
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The window frame's close box and Alt+F4 arrive here directly: they take the system close path.
    if (event->spontaneous()) {
        Panel1->setVisible(true);
        paintBeforeClosing(this);
    }
    // A close that cannot save stays open only while a pad would lose text; else every close would fail alike
    // for as long as the cause lasts (a full disk, a read-only pad folder) and nothing but a kill would end it.
    if (!RunHandler([this] { FormCloseQuery(); }) && !padFilesHoldTheirViews()) {
        event->ignore();
        return;
    }
    // Closed is emitted only for an accepted close.
    event->accept();
    emit Closed();
}

bool TForm1::event(QEvent* event)
{
    // FormActivate runs before the base class handles the activation, and the event itself is
    // always passed on.
    if (event->type() == QEvent::WindowActivate)
        RunHandler([this] { FormActivate(); });
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Tool tips of Clear4 and Copy3 are eaten here; every other event on them goes on.
    if (event->type() == QEvent::ToolTip && (watched == Clear4 || watched == Copy3))
        return true;
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release)
        return QWidget::eventFilter(watched, event);
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    // Presses and releases on an icon both stop here and reach no handler.
    if (watched == Image4 || watched == Image5)
        return true;
    if (watched == Panel2) {
        // handlePress clears the attached flag, so a second press before the release starts
        // nothing. Releases always reach Panel2MouseUp.
        if (press && m_panel2PressAttached)
            RunHandler([this, button] { Panel2MouseDown(button); });
        else if (release)
            RunHandler([this, button] { Panel2MouseUp(button); });
        return true;
    }
    if (watched == Panel3) {
        if (press && m_panel3PressAttached)
            RunHandler([this, button] { Panel3MouseDown(button); });
        else if (release)
            RunHandler([this, button] { Panel3MouseUp(button); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::CloseEB1Click()
{
    // The Closing... panel shows and every button is disabled before the memos are cleared and the
    // close is asked for.
    Panel1->setVisible(true);
    for (TBGRAButton* b : {Clear4, Copy3, EncryptEB1, DecryptEB1, CreateNewOTP1, Station1SB, ParamsButton1})
        b->setEnabled(false);
    paintBeforeClosing(this);
    Memo1->Clear();
    Memo2->Clear();
    close();
}

void TForm1::Copy1Click()
{
    // Selecting everything and then moving the caret to 0 copies the whole memo and leaves nothing
    // selected.
    Memo2->SelectAll();
    Memo2->CopyToClipboard();
    Memo2->SetSelStart(0);
}

void TForm1::Copy3Click()
{
    Memo1->SelectAll();
    Memo1->CopyToClipboard();
    Memo1->SetSelStart(0);
}

void TForm1::Clear1Click()
{
    Memo1->Clear();
}

void TForm1::Clear2Click()
{
    Memo2->Clear();
}

void TForm1::Clear4Click()
{
    if (askYes("C*Clear top window?"))
        Memo1->Clear();
}

void TForm1::ParamsButton1Click()
{
    OpenDocument(ProgramFolder() + "Help/OTPhelp.html");
}

void TForm1::CreateNewOTP1ButtonClick()
{
    // The main window stays hidden while the pad dialog runs modally.
    hide();
    OTPForm2->exec();
}

void TForm1::Station1SBClick()
{
    hide();
    // OTPForm3's done shows the main window again however that dialog closes.
    OTPForm3->exec();
}

void TForm1::Memo1KeyPress(QChar& key)
{
    // The letter is upper-cased first, so IsAllowedChar sees A for a. Codes from 128 up are
    // refused without a lookup.
    if (key >= QLatin1Char('a') && key <= QLatin1Char('z'))
        key = QChar(key.unicode() - 'a' + 'A');
    const bool allowed = key.unicode() < 128 && IsAllowedChar(static_cast<char>(key.unicode()));
    // During a paste nothing is refused here; Memo1Change checks the pasted text as a whole.
    if (!PasteInProgress && !allowed) {
        key = QChar();
        QApplication::beep();
    }
}

void TForm1::Paste1Click()
{
    // The flag makes the next Memo1Change check the whole text, and meanwhile lets the key filter
    // pass every character.
    PasteInProgress = true;
    Memo1->PasteFromClipboard();
}

void TForm1::EditAndPasteChars1Click()
{
    PasteInProgress = true;
    Memo1->PasteFromClipboard();
}

void TForm1::Memo1Change()
{
    // Only the first change after a paste is checked, because the flag is cleared at the end of
    // every call.
    if (PasteInProgress) {
        const std::string text = Memo1->Text();
        const std::string upper = UpperCaseAscii(text);
        // abc1 becomes ABC1. Signals are blocked so this SetText does not run the handler again,
        // and the caret returns to where the paste left it.
        if (upper != text) {
            const int caret = Memo1->textCursor().position();
            const QSignalBlocker blocker(Memo1);
            Memo1->SetText(upper);
            Memo1->SetSelStart(caret);
        }
        if (!ValidateOTPText(upper)) {
            std::string answer;
            MsgBxDlg1->ButtonParams("Yes", "No");
            MsgBxDlg1->CentralMessagesRtn(MsgBxModeOKCancel,
                                          "Invalid OTP character(s) in pasted text.  Auto correct?", answer);
            if (MsgBxDlg1->TakeModalResult() == 1) {
                // Runs this handler again, nested: it finds the text valid and ends the paste.
                Memo1->SetText(AutoCorrectOTPText(Memo1->Text()));
                // 100000 lies past Memo1's 10000-character limit, so the position asked for is
                // past any text it can hold.
                Memo1->SetSelStart(100000);
            }
        }
    }
    PasteInProgress = false;
}

void TForm1::EncryptEB1Click()
{
    const std::string text = Memo1->Text();
    // A text made only of what TrimControls strips counts as empty.
    if (TrimControls(text).empty()) {
        message("C>No text data to encrypt in top window!");
        return;
    }
    if (!ValidateOTPText(text)) {
        if (!askYes("Invalid OTP character(s) in text.  Auto correct?"))
            return;
        Memo1->SetText(AutoCorrectOTPText(text));
        Memo1->SetSelStart(100000);
    }
    const std::string bottomText = Memo2->Text();
    if (!bottomText.empty()) {
        if (!askYes("C*Clear bottom window?"))
            return;
        Memo2->Clear();
    }
    TPadMemo* pad = OTPForm2->SendOTPRE1;
    const std::size_t padSize = pad->TextSize();
    // An empty pad gets its own message before the text is touched.
    if (padSize == 0) {
        message("C>OTP - not enough numbers in pad.  Create new pad.");
        return;
    }
    // Memo1 shows the rewritten text. "Meet at 10" becomes "MEET AT 10", then "MEET AT #10#", and
    // encodes as 79 0 0 2 90 6 2 90 89 11 00 89, nineteen digits.
    Memo1->SetText(WrapNumericFields(NormalizeOTPText(Memo1->Text())));
    std::string code = EncodeOTPText(Memo1->Text());
    const std::string header = pad->LineCount() > 0 ? pad->Line(0) : std::string();
    // Passing this check does not ensure enough pages, because TakeSendKeyPages applies its own
    // rule below.
    if (padSize < code.size()) {
        message("C>OTP - not enough numbers.  Create new pad.");
        return;
    }
    // Pages are only counted off here: the live pad loses them only when the cipher text is complete.
    const PadLineReader line = [pad](std::size_t i) { return pad->Line(static_cast<int>(i)); };
    std::string key;
    std::size_t usedLines = 0;
    // Key1 is cleared first and then holds whatever key was taken, even when too little was.
    Key1->clear();
    const bool enough =
        TakeSendKeyPages(static_cast<std::size_t>(pad->LineCount()), line, code.size(), key, usedLines);
    Key1->setText(QString::fromStdString(key));
    if (!enough) {
        message("C>OTP - not enough numbers.  Create new pad.");
        return;
    }
    AppendFiller(code, key.size());
    // The cipher is built before any file is touched, with the pad's first line as its header.
    const std::string cipherText = FormatCipherText(SubtractKey(code, key), header);
    // The used pages leave the file before the cipher text is shown anywhere: when that fails, nothing was
    // encrypted and the pages stay, in the file and in the pad.
    const std::exception_ptr unfinished =
        saveUsedPages(*pad, usedLines, SendPadFileName, [&] { Memo2->SetText(bottomText); });
    // Reached only when saveUsedPages has returned. The used lines leave the live pad, then the
    // cipher, the side view and the clipboard follow, and an unfinished save is rethrown last.
    pad->DropFrontLines(usedLines);
    Memo2->SetText(cipherText + "\r\n");
    DisplaySendOTPRE1->CopyFrom(*pad);
    QApplication::clipboard()->setText(QString::fromStdString(Memo2->Text()));
    if (unfinished)
        std::rethrow_exception(unfinished);
}

void TForm1::DecryptEB1Click()
{
    const std::string bottomText = Memo2->Text();
    if (TrimControls(bottomText).empty()) {
        message("C>No OTP data to decrypt in bottom window!");
        return;
    }
    const std::string topText = Memo1->Text();
    // Clearing the top window needs a yes; a no leaves both memos as they were.
    if (!topText.empty()) {
        if (!askYes("C*Clear top window?"))
            return;
        Memo1->Clear();
    }
    const std::string cipherText = Memo2->Text();
    // Memo2 shows the text without its line-break pairs at once, while the reading works on the
    // saved copy.
    Memo2->SetText(RemoveLineBreakPairs(cipherText));
    TPadMemo* pad = OTPForm2->ReceiveOTPRE1;
    const std::string header = pad->LineCount() > 0 ? pad->Line(0) : std::string();
    // Read from the text as it came: a line break before the indicator shows where it begins.
    const CipherReading reading = ReadCipherText(cipherText, IndicatorLength(header));
    // The indicator must match the receive pad's first line. If it does not, nothing is taken and
    // Memo2 keeps the text without its line breaks.
    if (!IndicatorMatchesHeader(reading.pagePart, header)) {
        const std::string page = IsAllDigits(reading.pagePart) ? reading.pagePart : "???";
        message("OTP " + page + " key for this message not found or out of sequence.");
        return;
    }
    Memo2->SetText(reading.digits);
    const PadLineReader line = [pad](std::size_t i) { return pad->Line(static_cast<int>(i)); };
    std::string key;
    std::size_t usedLines = 0;
    Key1->clear();
    // Receive pages are taken while 7 lines remain, 2 fewer than for sending.
    const bool enough =
        TakeReceiveKeyPages(static_cast<std::size_t>(pad->LineCount()), line, reading.digits.size(), key, usedLines);
    Key1->setText(QString::fromStdString(key));
    if (!enough) {
        message("OTP - not enough numbers.  Note able to decrypt message.");
        return;
    }
    const std::string plainDigits = AddKey(reading.digits, key);
    // As in encryption: the plain text shows only once its pages have left the file.
    const std::exception_ptr unfinished = saveUsedPages(*pad, usedLines, ReceivePadFileName, [&] {
        Memo1->SetText(topText);
        Memo2->SetText(bottomText);
    });
    pad->DropFrontLines(usedLines);
    // Memo1 gets the decoded text, and Memo2 is emptied, only after the pages are dropped.
    Memo1->SetText(DecodeOTPDigits(plainDigits));
    Memo2->Clear();
    DisplayReceiveOTPRE1->CopyFrom(*pad);
    if (unfinished)
        std::rethrow_exception(unfinished);
}
