#include "otpunit2.h"

#include "DigestSha512.h"
#include "GradientButton.h"
#include "WindowLook.h"
#include "HandlerGuard.h"
#include "IntegerReader.h"
#include "MsgBxDlgUnit1.h"
#include "PadFile.h"
#include "PadFolder.h"
#include "PadFormat.h"
#include "PadMemo.h"
#include "PadSettings.h"
#include "PadText.h"
#include "ProcessRunner.h"
#include "ProgramPath.h"
#include "SecretText.h"
#include "SeedDerivation.h"
#include "SwapPattern.h"
#include "Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <exception>

#include <strings.h>
#include <sys/stat.h>

TOTPForm2* OTPForm2 = nullptr;

namespace {

const QColor kWindowColour(231, 223, 173);
const QColor kNavy(0, 0, 128);
const QColor kSilver(192, 192, 192);
constexpr int kMinPasswordBytes = 5;
constexpr const char* kGeneratorFileName = "OTP/otp.exe";
constexpr const char* kLockHint = "Lock interface";

QLabel* label(QWidget* parent, const char* text, int left, int top, int pixelSize = 12)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Verdana(pixelSize));
    SetColour(l, QPalette::WindowText, kNavy);
    l->adjustSize();
    l->move(left, top);
    return l;
}

QLineEdit* edit(QWidget* parent, const QRect& geometry)
{
    auto* e = new QLineEdit(parent);
    e->setGeometry(geometry);
    e->setFont(Verdana(11));
    SetColour(e, QPalette::Text, kNavy);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setEnabled(false);
    return e;
}

QLineEdit* passwordEdit(QWidget* parent, const QRect& geometry)
{
    QLineEdit* e = edit(parent, geometry);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

/// A page number field: at most three digits, so that empty and 0 can be typed and the checks see them.
QLineEdit* numberEdit(QWidget* parent, const QRect& geometry, const char* value)
{
    QLineEdit* e = edit(parent, geometry);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), e));
    e->setMaxLength(3);
    e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    e->setText(QString::fromLatin1(value));
    return e;
}

QCheckBox* checkBox(QWidget* parent, const QRect& geometry)
{
    auto* box = new QCheckBox(parent);
    box->setGeometry(geometry);
    box->setChecked(true);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setEnabled(false);
    return box;
}

TPadMemo* livePad(QWidget* parent, int left)
{
    auto* pad = new TPadMemo(parent);
    pad->setGeometry(left, 20, 122, 249);
    pad->setFont(Verdana(8));
    // Like the pad views: no scroll bars, so a whole key line shows.
    pad->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pad->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pad->setFocusPolicy(Qt::ClickFocus);
    // Locked again after an edit, the pad keeps its place: caret and scroll where the user left them.
    pad->SetKeepsDocumentWhenDisabled(true);
    pad->setEnabled(false);
    return pad;
}

/// A closed padlock, 16 x 16.
QPixmap padlockIcon()
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(96, 96, 96), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(4, 1, 8, 10), 0, 180 * 16);
    painter.drawLine(QPointF(4, 6), QPointF(4, 8));
    painter.drawLine(QPointF(12, 6), QPointF(12, 8));
    painter.setPen(QPen(QColor(128, 96, 0), 1));
    painter.setBrush(QColor(230, 180, 30));
    painter.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.5, 1.5);
    painter.setBrush(QColor(64, 48, 0));
    painter.drawEllipse(QPointF(8, 11), 1.2, 1.2);
    return icon;
}

/// Bytes of the field's text in UTF-8, counted without making a copy of the text.
std::size_t utf8Length(const QLineEdit* field)
{
    const QString text = field->text();  // shares the field's buffer
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

/// Empties a field without leaving its text in the field's undo history (setText drops it, clear() keeps it).
void emptyField(QLineEdit* field)
{
    field->setText(QString());
}

/// Wipes a text that no one else holds; a shared or read-only one is left alone, since writing it would copy it.
void wipeText(QString& text)
{
    if (text.isDetached())
        explicit_bzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text = QString();
}

/// Empties a password field and wipes the text it held: emptied alone, the field frees the buffer with the
/// password still in it. Here the field lets go first, so this is the buffer's last holder.
void wipeField(QLineEdit* field)
{
    QString text = field->text();
    emptyField(field);
    wipeText(text);
}

/// Reads a password field once as UTF-8 bytes and empties it at once; the Qt copies are wiped as far as we own them.
SecretText takeField(QLineEdit* field)
{
    QString text = field->text();
    emptyField(field);
    QByteArray bytes = text.toUtf8();
    SecretText secret(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    wipeText(text);
    return secret;
}

std::int32_t fieldNumber(const QLineEdit* field)
{
    std::int32_t value = 0;
    return TryStrToInt(field->text().toStdString(), value) ? value : 0;
}

void inform(const std::string& text)
{
    std::string answer;
    MsgBxDlg1->CentralMessagesRtn(MsgBxModeOK, text, answer);
}

std::string generatorFailure(const ProcessResult& run)
{
    switch (run.outcome) {
    case ProcessResult::Outcome::NotStarted:
        return "the pad generator could not be started (" + std::string(std::strerror(run.code)) + ")";
    case ProcessResult::Outcome::Signalled:
        return "the pad generator was ended by signal " + std::to_string(run.code);
    case ProcessResult::Outcome::Exited:
        break;
    }
    // The generator's own reason (a full disk, say); it never writes its seed there.
    const std::string reason = run.errorLine.empty() ? std::string() : " (" + run.errorLine + ")";
    return "the pad generator failed with exit status " + std::to_string(run.code) + reason;
}

} // namespace

TOTPForm2::TOTPForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("OTPForm2"));
    setWindowTitle(QStringLiteral("OTP - Create Pad"));
    setFixedSize(263, 490);
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, kWindowColour);

    Label3 = label(this, "Send OTP", 9, 4);
    Label4 = label(this, "Receive OTP", 134, 4);
    SendOTPRE1 = livePad(this, 8);
    ReceiveOTPRE1 = livePad(this, 133);

    Panel1 = new QLabel(QStringLiteral("Creating pad - standby"), this);
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setGeometry(38, 125, 184, 41);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFont(Verdana(12));
    Panel1->setAutoFillBackground(true);
    SetColour(Panel1, QPalette::Window, QColor(255, 0, 0));
    SetColour(Panel1, QPalette::WindowText, QColor(255, 255, 0));
    Panel1->hide();

    Label2 = label(this, "Send password", 12, 273);
    Label5 = label(this, "Receive password", 136, 273);
    SenderPW1 = passwordEdit(this, QRect(11, 288, 118, 21));
    ReceiverPW1 = passwordEdit(this, QRect(134, 288, 118, 21));
    Label6 = label(this, "Shared password:", 12, 313);
    SharedPW1 = passwordEdit(this, QRect(11, 328, 241, 21));
    SharedPW1->installEventFilter(this);

    Label1 = label(this, "OTP Quantity:", 52, 359);
    Quanity1 = numberEdit(this, QRect(141, 357, 69, 21), "100");
    Label7 = label(this, "OTP Begin #:", 52, 382);
    BeginNo1 = numberEdit(this, QRect(141, 380, 69, 21), "101");

    Sha512HashPW1 = checkBox(this, QRect(46, 404, 20, 19));
    Label8 = label(this, "Sha512 hash password", 65, 405);
    ScramblePW1 = checkBox(this, QRect(46, 420, 20, 19));
    ScrambleLbl9 = label(this, "Scramble hash password", 65, 421);
    ScramblePattern1 = edit(this, QRect(46, 439, 169, 21));
    ScramblePattern1->setPlaceholderText(QStringLiteral("Swap position1,position2;position1,position2;..."));
    // A single-line edit still takes pasted or stored line breaks; the pattern must fit on its settings line.
    connect(ScramblePattern1, &QLineEdit::textChanged, this, [field = ScramblePattern1](const QString& text) {
        const auto lineBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
        if (std::none_of(text.begin(), text.end(), lineBreak))
            return;
        QString kept;
        int cursor = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (lineBreak(text[i]))
                continue;
            kept += text[i];
            cursor += i < field->cursorPosition() ? 1 : 0;
        }
        field->setText(kept);
        field->setCursorPosition(cursor);
    });
    ClearScramble1 = checkBox(this, QRect(218, 440, 20, 19));
    Label9 = label(this, "Clear", 232, 443, 9);

    CheckBox1 = new QCheckBox(QStringLiteral("    "), this);
    CheckBox1->setGeometry(4, 469, 36, 19);
    CheckBox1->setChecked(true);
    CheckBox1->setFocusPolicy(Qt::ClickFocus);
    CheckBox1->setToolTip(QString::fromLatin1(kLockHint));
    Image1 = new QLabel(this);
    Image1->setGeometry(18, 469, 17, 18);
    Image1->setPixmap(padlockIcon());
    Image1->setToolTip(QString::fromLatin1(kLockHint));
    // The picture lies over the box's caption: a click on it is a click on the box.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    CreateNewOTP1 = new TBGRAButton(QStringLiteral("Create new OTP"), this);
    CreateNewOTP1->setGeometry(47, 468, 106, 20);
    CancelOTP11 = new TBGRAButton(QStringLiteral("Cancel"), this);
    CancelOTP11->setGeometry(155, 468, 60, 20);

    Panel1->raise();

    DigestSha5121 = new TDigestSha512(this);
    DigestSha5121->setProperty("Id", 30);
    DigestSha5121->setProperty("Algorithm", QByteArray("SHA512"));
    DigestSha5121->setProperty("HashSize", 512);

    connect(CheckBox1, &QCheckBox::toggled, this, Guarded([this] { CheckBox1Click(); }));
    connect(Sha512HashPW1, &QCheckBox::clicked, this, Guarded([this] { Sha512HashPW1Click(); }));
    connect(ScramblePW1, &QCheckBox::clicked, this, Guarded([this] { Sha512HashPW1Click(); }));
    connect(CreateNewOTP1, &QPushButton::clicked, this, Guarded([this] { CreateNewOTP1Click(); }));
    connect(CancelOTP11, &QPushButton::clicked, this, Guarded([this] { CancelOTP11Click(); }));
}

TOTPForm2::~TOTPForm2()
{
    writeSettings();
}

void TOTPForm2::FormCreate()
{
    for (QLineEdit* field : {Quanity1, BeginNo1}) {
        const std::string text = field->text().trimmed().toStdString();
        std::int32_t value = 0;
        if (text.empty() || (TryStrToInt(text, value) && value < 1))
            field->setText(QStringLiteral("10"));
    }
    FillPadMemo(*SendOTPRE1, ProgramFolder(), SendPadFileName);
    FillPadMemo(*ReceiveOTPRE1, ProgramFolder(), ReceivePadFileName);
    readSettings();
}

void TOTPForm2::FormActivate()
{
}

void TOTPForm2::FormCloseQuery()
{
    if (Form1) {
        Form1->DisplayReceiveOTPRE1->CopyFrom(*ReceiveOTPRE1);
        Form1->DisplaySendOTPRE1->CopyFrom(*SendOTPRE1);
    }
    if (ClearScramble1->isChecked())
        emptyField(ScramblePattern1);
    emptyPasswords();
}

void TOTPForm2::CheckBox1Click()
{
    const std::initializer_list<QWidget*> inputs = {ScramblePattern1, ClearScramble1, ScramblePW1,
                                                    Sha512HashPW1,    SenderPW1,      ReceiverPW1,
                                                    Quanity1,         BeginNo1,       SharedPW1};
    if (CheckBox1->isChecked()) {
        for (QWidget* input : inputs)
            input->setEnabled(false);
        CreateNewOTP1->setEnabled(true);
        CreateNewOTP1->SetCaptionFont(false, kNavy);
        SendOTPRE1->setEnabled(false);
        ReceiveOTPRE1->setEnabled(false);
        // A failure ends the create action, not the lock step: the flag must still be cleared.
        if (SharedPWClicked)
            RunHandler([this] { CreateNewOTP1Click(); });
        SharedPWClicked = false;
        return;
    }

    // The pattern field follows the hashing box only at this moment; ticking the box later leaves it as it is.
    if (Sha512HashPW1->isChecked())
        ScramblePattern1->setEnabled(true);
    for (QWidget* input : inputs) {
        if (input != ScramblePattern1)
            input->setEnabled(true);
    }
    SendOTPRE1->setEnabled(true);
    ReceiveOTPRE1->setEnabled(true);
    CreateNewOTP1->setEnabled(false);
    CreateNewOTP1->SetCaptionFont(true, kSilver);
    SharedPWClicked = false;
}

void TOTPForm2::SharedPW1Click()
{
    SharedPWClicked = true;
}

void TOTPForm2::Sha512HashPW1Click()
{
}

void TOTPForm2::CreateNewOTP1Click()
{
    const std::string quantity = Quanity1->text().toStdString();
    if (quantity.empty() || StrToInt(quantity) < 1) {
        inform("C*Invalid OTP quanity.");
        return;
    }
    if (utf8Length(SenderPW1) < kMinPasswordBytes || utf8Length(ReceiverPW1) < kMinPasswordBytes
        || utf8Length(SharedPW1) < kMinPasswordBytes) {
        inform("C*Invalid password lengths (< 5)");
        return;
    }
    std::string pattern = ScramblePattern1->text().toStdString();
    if (!IsBlankPattern(pattern)) {
        if (RemoveFinalSemicolon(pattern))
            ScramblePattern1->setText(QString::fromStdString(pattern));
        const SwapPatternResult read = ParseSwapPattern(pattern);
        if (read.error != SwapPatternError::None) {
            inform(SwapPatternMessage(read.error));
            return;
        }
    }

    MsgBxDlg1->ButtonParams("Yes", "No");
    std::string answer;
    MsgBxDlg1->CentralMessagesRtn(MsgBxModeOKCancel, "C*Create (and replace) current pad?", answer);
    if (MsgBxDlg1->TakeModalResult() == 2) {
        emptyPasswords();
        if (ClearScramble1->isChecked())
            emptyField(ScramblePattern1);
    } else if (!CreatePadFiles()) {
        return;
    }
    showMainForm();
    close();
}

void TOTPForm2::CancelOTP11Click()
{
    {
        const QSignalBlocker detached(CheckBox1);
        CheckBox1->setChecked(true);
    }
    emptyPasswords();
    if (ClearScramble1->isChecked())
        emptyField(ScramblePattern1);
    showMainForm();
    close();
}

bool TOTPForm2::CreatePadFiles()
{
    Panel1->show();
    // Nothing paints until creation ends: the place the question box has just left is painted now, from the
    // pending messages, or its image stays on the window. Input waits, so no click acts before creation starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
    setEnabled(false);

    std::optional<Failure> failure;
    try {
        // Each password is read once and its field emptied at once; the copies are wiped when this block ends,
        // on every path.
        const SecretText receivePassword = takeField(ReceiverPW1);
        const SecretText sendPassword = takeField(SenderPW1);
        const SecretText sharedPassword = takeField(SharedPW1);
        failure = makePads(sendPassword, receivePassword, sharedPassword);
    } catch (const std::exception& e) {
        failure = Failure{true, e.what()};
    } catch (...) {
        failure = Failure{true, "Unknown error"};
    }
    emptyPasswords();
    setEnabled(true);
    Panel1->hide();

    if (!failure)
        return true;
    if (failure->libraryError)
        ShowExceptionDialog(failure->text);
    else
        inform(failure->text);
    return false;
}

std::optional<TOTPForm2::Failure> TOTPForm2::makePads(const SecretText& sendPassword,
                                                     const SecretText& receivePassword,
                                                     const SecretText& sharedPassword)
{
    const bool hashing = Sha512HashPW1->isChecked();
    std::vector<SwapPair> pairs;
    const std::string pattern = ScramblePattern1->text().toStdString();
    if (hashing && !IsBlankPattern(pattern)) {
        SwapPatternResult read = ParseSwapPattern(pattern);
        if (read.error != SwapPatternError::None)
            return Failure{false, SwapPatternMessage(read.error)};
        pairs = std::move(read.pairs);
    }
    const SecretText sendSeed = DeriveSeed(sendPassword.view(), sharedPassword.view(), hashing, pairs, this);
    const SecretText receiveSeed = DeriveSeed(receivePassword.view(), sharedPassword.view(), hashing, pairs, this);

    std::int32_t N = 0;
    std::int32_t F = 0;
    if (!TryStrToInt(Quanity1->text().toStdString(), N))
        return Failure{false, "No pad was created: the OTP quantity is not a whole number."};
    if (!TryStrToInt(BeginNo1->text().toStdString(), F))
        return Failure{false, "No pad was created: the first OTP number is not a whole number."};

    // Every report says which pads are new: none before the send pad's save commits, the send pad after it.
    constexpr const char* BothPadsOld = "Both pads keep their old pages.";
    constexpr const char* SendPadNew = "The new send pad is in place";
    constexpr const char* ReceivePadOld = "; the receive pad keeps its old pages.";
    constexpr const char* ReceivePadNotMade = "; the receive pad was not made and keeps its old pages.";
    std::optional<Failure> failure;
    try {
        failure = makePad(SendPadFileName, SendOTPRE1, sendSeed, N, F);
    } catch (const EPadSaveUnfinished& e) {
        return Failure{true, std::string(e.what()) + " " + SendPadNew + ReceivePadNotMade};
    } catch (const std::exception& e) {
        return Failure{true, std::string(e.what()) + " " + BothPadsOld};
    }
    if (failure) {
        if (!failure->libraryError)
            failure->text = "The send pad was not created: " + failure->text + ". " + BothPadsOld;
        return failure;
    }
    try {
        failure = makePad(ReceivePadFileName, ReceiveOTPRE1, receiveSeed, N, F);
    } catch (const EPadSaveUnfinished& e) {
        return Failure{true, std::string(e.what()) + " " + SendPadNew + "."};
    } catch (const std::exception& e) {
        return Failure{true, std::string(e.what()) + " " + SendPadNew + ReceivePadOld};
    }
    if (failure && !failure->libraryError)
        failure->text = "The receive pad was not created: " + failure->text + ". " + SendPadNew + ReceivePadOld;
    return failure;
}

std::optional<TOTPForm2::Failure> TOTPForm2::makePad(const char* fileName, TPadMemo* live, const SecretText& seed,
                                                    std::int32_t N, std::int32_t F)
{
    const std::string path = ProgramFolder() + fileName;
    // Before the generator writes anything: the pads go only into the folder the program holds locked.
    CheckPadFolderWrite(ProgramFolder(), fileName);
    // The generator writes beside the pad, never over it: the pad is replaced only by whole formatted pages.
    // Whatever stands at that name (a leftover, a link) is taken away first, so the output is the generator's own.
    const std::string rawPath = PadRawPath(path);
    DiscardFile(rawPath);

    // The seed goes through the generator's standard input: a command line is visible to every user.
    SecretText input;
    input.reserve(seed.size() + 1);
    input.append(seed.view());
    input.push_back('\n');
    const ProcessResult run = CurrentProcessRunner().Run(ProgramFolder() + kGeneratorFileName,
                                                         {"-d" + std::to_string(PadLineDigits),
                                                          "-s" + std::to_string(PadGroupDigits),
                                                          "-n" + std::to_string(N), "-r-", rawPath},
                                                         input.view());
    input.clear();
    if (!run.Succeeded()) {
        DiscardFile(rawPath);
        return Failure{false, generatorFailure(run)};
    }

    struct stat info {};
    if (::lstat(rawPath.c_str(), &info) != 0)
        return Failure{false, "the pad generator left no new output"};
    std::string raw;
    try {
        raw = ReadRegularFile(rawPath);
    } catch (const EInOutError&) {
        try {
            DiscardFile(rawPath);
        } catch (const EInOutError&) {
            // The read's error is the one to report; the next start removes what is left.
        }
        throw;
    }
    // The raw output holds key material: wiped before it goes.
    DiscardFile(rawPath);
    if (raw.empty())
        return Failure{false, "the pad generator left no new output"};
    // Anything but the asked pages would replace the pad with broken or fewer pages after wiping the old ones.
    if (std::optional<std::string> wrong = CheckPadOutput(raw, {N, PadLineDigits, PadGroupDigits}))
        return Failure{false, *wrong};

    const std::string pages = JoinLines(::FormatPadMemo(SplitRawLines(raw), F));
    std::exception_ptr unfinished;
    try {
        CheckPadFolderWrite(ProgramFolder(), fileName);
        SavePadFile(path, pages);
    } catch (const EPadSaveUnfinished&) {
        unfinished = std::current_exception();
    }
    // The new pages replace the pad, also when their save is finished only at the next start.
    live->SetText(pages);
    live->SetHoldsFileText(true);
    if (unfinished)
        std::rethrow_exception(unfinished);
    return std::nullopt;
}

void TOTPForm2::FormatPadMemo(std::vector<std::string>& Lines, std::int32_t F)
{
    Lines = ::FormatPadMemo(Lines, F);
}

SecretText TOTPForm2::Sha512HexStr(const std::string& S)
{
    return ::Sha512HexStr(S, this);
}

void TOTPForm2::emptyPasswords()
{
    wipeField(SenderPW1);
    wipeField(ReceiverPW1);
    wipeField(SharedPW1);
}

void TOTPForm2::showMainForm()
{
    if (!Form1)
        return;
    Form1->showNormal();
    Form1->raise();
    Form1->activateWindow();
}

bool TOTPForm2::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

bool TOTPForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SharedPW1 && event->type() == QEvent::MouseButtonPress)
        SharedPW1Click();
    return QDialog::eventFilter(watched, event);
}

void TOTPForm2::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The window's own area, as the message box centres itself: the frame is unknown until the window manager
        // has first framed the window, so a move() of the frame put it elsewhere the first time than later.
        const QRect desktop = screen->availableGeometry();
        setGeometry(QRect(desktop.center() - QPoint(width() / 2, height() / 2), size()));
    }
    QDialog::showEvent(event);
}

void TOTPForm2::closeEvent(QCloseEvent* event)
{
    // "Cancel", "No" and a made pad have shown the main window already; any other close must not leave it hidden.
    showMainForm();
    RunHandler([this] { FormCloseQuery(); });
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void TOTPForm2::reject()
{
    close();
}

void TOTPForm2::readSettings()
{
    m_settingsRead = true;
    const StoredPadSettings stored = ReadPadSettingsFile(PadSettingsPath(ProgramFilePath()));
    if (stored.BeginNo1_Value)
        BeginNo1->setText(QString::number(*stored.BeginNo1_Value));
    if (stored.Quanity1_Value)
        Quanity1->setText(QString::number(*stored.Quanity1_Value));
    if (stored.ScramblePattern1_Text)
        ScramblePattern1->setText(QString::fromStdString(*stored.ScramblePattern1_Text));
    if (stored.ScramblePW1_Checked)
        ScramblePW1->setChecked(*stored.ScramblePW1_Checked);
    if (stored.Sha512HashPW1_Checked)
        Sha512HashPW1->setChecked(*stored.Sha512HashPW1_Checked);
    if (stored.ClearScramble1_Checked)
        ClearScramble1->setChecked(*stored.ClearScramble1_Checked);
}

void TOTPForm2::writeSettings()
{
    // Not read in this run: the stored settings were never in the controls, so they must not be overwritten.
    if (!m_settingsRead)
        return;
    PadSettingsValues values;
    values.BeginNo1_Value = fieldNumber(BeginNo1);
    values.Quanity1_Value = fieldNumber(Quanity1);
    values.ScramblePattern1_Text = ScramblePattern1->text().toStdString();
    values.ScramblePW1_Checked = ScramblePW1->isChecked();
    values.Sha512HashPW1_Checked = Sha512HashPW1->isChecked();
    values.ClearScramble1_Checked = ClearScramble1->isChecked();
    WritePadSettingsFile(PadSettingsPath(ProgramFilePath()), values);  // errors never reach the user
}
