// Pad creation of 999 pages a side through the pad window (the create button of the shown, locked window, the
// confirmation answered Yes, the window closing into the main window), against two runs of the generator alone
// writing the same pages. Everything lies on a memory file system where there is one; wall-clock time, since the
// generator runs in processes of its own. After the runs, prints the ratio window / generator alone.
#include "GradientButton.h"
#include "MsgBoxAnswerer.h"
#include "PadMemo.h"
#include "ProcessRunner.h"
#include "ProgramFixture.h"
#include "Unit1.h"
#include "WindowBenchMain.h"
#include "otpunit2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <string>

namespace {

constexpr int kPages = 999;

/// One generator run as the pad window starts it: the seed on standard input, the output beside the pad.
bool runGenerator(const std::string& generator, const std::string& seed, const std::string& output)
{
    const ProcessResult run = SpawnProcessRunner().Run(
        generator, {"-d100", "-s5", "-n" + std::to_string(kPages), "-r-", output}, seed + "\n");
    return run.Succeeded();
}

void BM_GeneratorAlone(benchmark::State& state)
{
    ProgramFixture program({.withGenerator = true});
    const std::string generator = program.path("OTP/otp.exe");
    for (auto _ : state) {
        if (!runGenerator(generator, "1234567890123456789012345678901234567890", program.path("send.raw"))
            || !runGenerator(generator, "9876543210987654321098765432109876543210", program.path("receive.raw"))) {
            state.SkipWithError("the generator failed");
            return;
        }
    }
}
BENCHMARK(BM_GeneratorAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The pad window shown and locked, with its inputs filled in: ready for "Create new OTP".
bool openPadWindow()
{
    Form1->hide();
    OTPForm2->show();
    if (!QTest::qWaitForWindowExposed(OTPForm2) || !OTPForm2->CheckBox1->isChecked())
        return false;
    OTPForm2->Quanity1->setText(QString::number(kPages));
    OTPForm2->BeginNo1->setText(QStringLiteral("1"));
    OTPForm2->SenderPW1->setText(QStringLiteral("send password"));
    OTPForm2->ReceiverPW1->setText(QStringLiteral("receive password"));
    OTPForm2->SharedPW1->setText(QStringLiteral("shared password"));
    return true;
}

void BM_CreatePadsInWindow(benchmark::State& state)
{
    ProgramFixture program({.sendPad = MakePad(1, kPages), .receivePad = MakePad(101, kPages), .withGenerator = true});
    if (!program.start()) {
        state.SkipWithError("the program did not start");
        return;
    }
    MsgBoxAnswerer answers;
    for (auto _ : state) {
        state.PauseTiming();
        if (!openPadWindow()) {
            state.SkipWithError("the pad window did not open locked");
            break;
        }
        state.ResumeTiming();
        OTPForm2->CreateNewOTP1->click();
    }
    if (OTPForm2->isVisible() || Form1->DisplaySendOTPRE1->LineCount() != 6 * kPages
        || Form1->DisplayReceiveOTPRE1->LineCount() != 6 * kPages)
        state.SkipWithError("the pads were not created");
    program.stop();
}
BENCHMARK(BM_CreatePadsInWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    WindowRatioReporter reporter("pad creation in the window / two generator runs", "BM_CreatePadsInWindow/real_time",
                                 "BM_GeneratorAlone/real_time", true);
    return RunWindowBenchmarks(argc, argv, reporter);
}
