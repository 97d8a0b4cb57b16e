#include "ProgramBlock.h"

#include "MsgBxDlgUnit1.h"
#include "OTPunit3.h"
#include "PadMemo.h"
#include "ProgramLock.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QGuiApplication>
#include <QScreen>

void CreateMainForm()
{
    // The program ends when the main window closes, not when the last visible window does: the main window is
    // hidden while the pad window or the manual-method window is shown.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    MsgBxDlg1 = new TMsgBxDlg1();
    Form1 = new TForm1();
    // Centred before its creation handler runs: a refusal there is shown over where the window would appear.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        Form1->move(desktop.center() - QPoint(Form1->width() / 2, Form1->height() / 2));
    }
    TMsgBxDlg1::SetMainForm(Form1);
}

bool CreateForms()
{
    CreateMainForm();
    // The start-up fills (main window, pad window, first activation) share one read of each pad file.
    BeginSharedPadReads();
    if (!Form1->FormCreate()) {
        EndSharedPadReads();
        return false;
    }
    OTPForm2 = new TOTPForm2();
    OTPForm2->FormCreate();
    OTPForm3 = new TOTPForm3();
    return true;
}

void ShowMainForm()
{
    Form1->show();
    // Without a window manager activation may come late or never; the first one must come before any input.
    Form1->FormActivate();
    EndSharedPadReads();
}

void DestroyForms()
{
    EndSharedPadReads();
    delete OTPForm3;
    OTPForm3 = nullptr;
    delete OTPForm2;
    OTPForm2 = nullptr;
    TMsgBxDlg1::SetMainForm(nullptr);
    delete Form1;
    Form1 = nullptr;
    delete MsgBxDlg1;
    MsgBxDlg1 = nullptr;
    ReleaseProgramLock();
}
