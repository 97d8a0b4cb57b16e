#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class SecretText;
class TBGRAButton;
class TDigestSha512;
class TPadMemo;

// The pad window "OTP - Create Pad": holds the live send and receive pads and makes new pads from passwords.
class TOTPForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TOTPForm2(QWidget* parent = nullptr);
    /// Stores the settings when they were read in this run.
    ~TOTPForm2() override;

    /// Creation: field defaults and filling of both live pads; then the settings are read.
    void FormCreate();
    /// Activation: nothing to do.
    void FormActivate();
    /// Close query: copies both live pads into the main window's views, the "Clear" rule, empties the passwords.
    void FormCloseQuery();

    /// The lock step: locking disables the inputs (and starts the create action after a click into the shared
    /// password field), unlocking enables them.
    void CheckBox1Click();
    /// A mouse click into the shared password field: the next lock starts the create action.
    void SharedPW1Click();
    /// The hashing boxes only change their tick.
    void Sha512HashPW1Click();
    /// The create action: three checks, the confirmation, then pad creation.
    void CreateNewOTP1Click();
    /// Ticks the lock box without the lock step, empties the passwords, the "Clear" rule, back to the main window.
    void CancelOTP11Click();
    /// Makes both pads; false after a failure, which it has reported.
    bool CreatePadFiles();

    /// The raw lines become pad pages numbered from F, in place.
    void FormatPadMemo(std::vector<std::string>& Lines, std::int32_t F);
    /// SHA-512 of the bytes of S as 128 upper-case hexadecimal digits; the hash object is owned by this window.
    SecretText Sha512HexStr(const std::string& S);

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
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// Every close, however it comes, runs the close query and leaves the main window visible.
    void closeEvent(QCloseEvent* event) override;
    /// Escape closes like any other close.
    void reject() override;

private:
    /// How one step of pad creation failed: a check of ours (message box) or a library error (error dialog).
    struct Failure {
        bool libraryError = false;
        std::string text;
    };

    std::optional<Failure> makePads(const SecretText& sendPassword, const SecretText& receivePassword,
                                    const SecretText& sharedPassword);
    std::optional<Failure> makePad(const char* fileName, TPadMemo* live, const SecretText& seed, std::int32_t N,
                                   std::int32_t F);
    void emptyPasswords();
    void showMainForm();
    void readSettings();
    void writeSettings();

    bool m_settingsRead = false;
};

extern TOTPForm2* OTPForm2;
