// Encrypting a one-page message through the real main window, with a send pad of 999 pages against one of 10
// pages: processor time of the handler (the save's wipe included, its disk waits not: the program folder lies on a
// memory file system where there is one, and the time counted is the thread's processor time). After the runs,
// prints the ratio 999 / 10 pages and the process's peak memory.
#include "PadPages.h"
#include "PadText.h"
#include "ProgramFixture.h"
#include "Memo.h"
#include "PadMemo.h"
#include "Unit1.h"
#include "WindowBenchMain.h"
#include "otpunit2.h"

#include <cstdio>
#include <string>

#include <sys/resource.h>

namespace {

constexpr const char* Message = "MEET AT DOCK 7 AT 0930";

/// Pages numbered from 1; the pad is refilled whenever it has lost this many pages, outside the timing.
constexpr int RefillAfter = 8;

void fillPad(ProgramFixture& program, int pages)
{
    const std::string pad = MakePad(1, pages);
    program.writeFile("OTP/sotpfile.txt", pad);
    OTPForm2->SendOTPRE1->SetText(pad);
    // As the pad window's close does: the view is a copy of the live pad, so that each page used later is dropped
    // from both, as in the running program, instead of the view being laid out anew.
    Form1->DisplaySendOTPRE1->CopyFrom(*OTPForm2->SendOTPRE1);
}

void BM_EncryptWindow(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    ProgramFixture program({MakePad(1, pages), MakePad(101, pages)});
    if (!program.start()) {
        state.SkipWithError("the program did not start");
        return;
    }
    int used = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (used == RefillAfter) {
            fillPad(program, pages);
            used = 0;
        }
        Form1->Memo1->SetText(Message);
        Form1->Memo2->Clear();
        state.ResumeTiming();
        Form1->EncryptEB1Click();
        ++used;
    }
    if (OTPForm2->SendOTPRE1->LineCount() != 6 * (pages - used))
        state.SkipWithError("the encryption did not take one page");
    program.stop();
}

BENCHMARK(BM_EncryptWindow)->Arg(10)->Arg(999)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    WindowRatioReporter reporter("processor time 999 / 10 pages", "BM_EncryptWindow/999", "BM_EncryptWindow/10",
                                 false);
    const int status = RunWindowBenchmarks(argc, argv, reporter);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory of the process: %ld KiB\n", usage.ru_maxrss);
    return status;
}
