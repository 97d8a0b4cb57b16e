#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class TBGRAButton;
class TDigestSha512;
class TPadMemo;

// The pad window "OTP - Create Pad": holds the live send and receive pads and makes new pads from passwords.
class TOTPForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TOTPForm2(QWidget* parent = nullptr);
    ~TOTPForm2() override;

    /// Creation: field defaults and filling of both live pads; then the settings are read.
    void FormCreate();
    void FormActivate();
    /// Close query: copies both live pads into the main window's views, the "Clear" rule, empties the passwords.
    void FormCloseQuery();

    void CheckBox1Click();
    void SharedPW1Click();
    void Sha512HashPW1Click();
    void CreateNewOTP1Click();
    void CancelOTP11Click();
    /// Makes both pads; false after a failure, which it has reported.
    bool CreatePadFiles();

    // Components, named as the window's layout names them.
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    TPadMemo* SendOTPRE1 = nullptr;
    TPadMemo* ReceiveOTPRE1 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* SenderPW1 = nullptr;
    QLineEdit* ReceiverPW1 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* SharedPW1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Quanity1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* BeginNo1 = nullptr;
    QCheckBox* Sha512HashPW1 = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* ScramblePW1 = nullptr;
    QLabel* ScrambleLbl9 = nullptr;
    QLineEdit* ScramblePattern1 = nullptr;
    QCheckBox* ClearScramble1 = nullptr;
    QLabel* Label9 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Image1 = nullptr;
    TBGRAButton* CreateNewOTP1 = nullptr;
    TBGRAButton* CancelOTP11 = nullptr;
    TDigestSha512* DigestSha5121 = nullptr;

    /// Set by a click into the shared password field; read and cleared by every lock change.
    bool SharedPWClicked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void readSettings();
    void writeSettings();

    bool m_settingsRead = false;
};

extern TOTPForm2* OTPForm2;
