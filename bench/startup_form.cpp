// The yardstick of the start-up with pads: the program's own four windows, built as the program builds them (the
// main window's widgets and fonts, the hidden pad window, manual-method window and message box), the main window
// shown and activated, but no pad file read, no folder locked and no settings read.
#include "MsgBxDlgUnit1.h"
#include "OTPunit3.h"
#include "PadMemo.h"
#include "ProgramBlock.h"
#include "Unit1.h"
#include "otpunit2.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OTP Encryption"));
    CreateMainForm();
    OTPForm2 = new TOTPForm2();
    OTPForm3 = new TOTPForm3();
    // Nothing was read, so a close writes no pad file.
    Form1->DisplaySendOTPRE1->SetHoldsFileText(false);
    Form1->DisplayReceiveOTPRE1->SetHoldsFileText(false);
    Form1->show();
    // As the program's first activation, without its refill of the pad views.
    Form1->FirstActivation = false;
    Form1->FormActivate();
    QObject::connect(Form1, &TForm1::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    const int status = QApplication::exec();
    DestroyForms();
    return status;
}
