/*
 * Shows how far a batch has got, either as a bar redrawn by a background thread or as occasional
 * plain lines written by whichever thread reports a finished job. JobDone changes the counters
 * under Lock; the text builders read them without locking, so the methods here call them with Lock
 * already held. Finish stops the redraw thread and writes the final state, and the Finished flag
 * turns a second call, such as the destructor's, into a no-op.
 */
#include "Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PelorinBatch {

namespace {

using Clock = std::chrono::steady_clock;

/// Lines mode reports every tenth of the batch, and at least this often when jobs are slow.
const auto kLineInterval = std::chrono::seconds(30);
const auto kRedrawInterval = std::chrono::milliseconds(200);

// Hours appear only from 3600 seconds on: 75 gives 1:15 and 3675 gives 1:01:15.
std::string Clockface(long seconds) {
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    }
    return text;
}

} // namespace

ProgressStyle ChooseProgressStyle(const std::string& option, std::FILE* stream) {
    if (option == "bar") {
        return ProgressStyle::Bar;
    }
    if (option == "lines") {
        return ProgressStyle::Lines;
    }
    if (option == "none") {
        return ProgressStyle::None;
    }
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    return isatty(fileno(stream)) && !dumb ? ProgressStyle::Bar : ProgressStyle::Lines;
}

Progress::Progress(ProgressStyle style, std::FILE* stream, size_t total)
    : Style(style), Stream(stream), Total(total), Start(Clock::now()), LastLine(Start) {
    // The step is at least 1 because with fewer than 10 jobs the division gives 0, and the loop in
    // JobDone would then never get past Done.
    NextLineAt = std::max<size_t>(1, Total / 10);
    if (Style == ProgressStyle::Bar) {
        Ticker = std::thread([this] { Tick(); });
    }
}

Progress::~Progress() {
    Finish();
}

void Progress::Tick() {
    // The lock is held while drawing and released only inside wait_for, which is when JobDone can
    // update the counters.
    std::unique_lock<std::mutex> guard(Lock);
    while (!Finished) {
        std::fprintf(Stream, "\r%s\033[K", BarText(TerminalWidth()).c_str());
        std::fflush(Stream);
        Wake.wait_for(guard, kRedrawInterval);
    }
}

void Progress::JobDone(bool failed) {
    std::lock_guard<std::mutex> guard(Lock);
    ++Done;
    Failures += failed ? 1 : 0;
    // The last job prints nothing here, since Finish writes the closing line.
    if (Style != ProgressStyle::Lines || Done == Total) {
        return;
    }
    const auto now = Clock::now();
    if (Done >= NextLineAt || now - LastLine >= kLineInterval) {
        std::fprintf(Stream, "%s\n", LineText().c_str());
        std::fflush(Stream);
        LastLine = now;
        // With 50 jobs the step is 5: a line forced by the interval at job 3 leaves the next one
        // due at 5, while the line at job 5 moves it to 10.
        while (NextLineAt <= Done) {
            NextLineAt += std::max<size_t>(1, Total / 10);
        }
    }
}

void Progress::Finish() {
    {
        std::lock_guard<std::mutex> guard(Lock);
        if (Finished) {
            return;
        }
        Finished = true;
    }
    // Lock must be free by now, because Tick has to take it again to leave its wait; joining with
    // it held would deadlock.
    Wake.notify_all();
    if (Ticker.joinable()) {
        Ticker.join();
    }
    std::lock_guard<std::mutex> guard(Lock);
    if (Style == ProgressStyle::Bar) {
        std::fprintf(Stream, "\r%s\033[K\n", BarText(TerminalWidth()).c_str());
    } else if (Style == ProgressStyle::Lines) {
        std::fprintf(Stream, "%s\n", LineText().c_str());
    }
    std::fflush(Stream);
}

double Progress::Rate() const {
    const double seconds = std::chrono::duration<double>(Clock::now() - Start).count();
    return seconds > 0 ? Done / seconds : 0;
}

std::string Progress::TimeLeft() const {
    const double rate = Rate();
    if (Done == 0 || rate <= 0) {
        return "--:--";
    }
    // With 20 of 100 jobs done in 10 seconds the rate is 2/s, so the 80 left show as 0:40.
    return Clockface(std::lround((Total - Done) / rate));
}

size_t Progress::TerminalWidth() const {
    winsize size;
    if (ioctl(fileno(Stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

std::string Progress::BarText(size_t width) const {
    char tail[160];
    std::snprintf(tail, sizeof tail, "%zu/%zu  failures %zu  %.1f/s  left %s", Done, Total, Failures, Rate(),
                  TimeLeft().c_str());
    const size_t tailLength = std::strlen(tail);
    // The bar takes what the numbers leave, between 10 and 40 cells; on a narrow screen only the numbers.
    std::string text;
    // The 14 is the smallest bar of 10 cells, three characters for brackets and space, and one
    // spare column. A 40-character tail at width 80 gets 36 cells, 79 characters in all.
    if (width >= tailLength + 14) {
        const size_t cells = std::min<size_t>(40, width - tailLength - 4);
        const size_t filled = Total == 0 ? cells : cells * Done / Total;
        text = "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "] ";
    }
    text += tail;
    // A line that wrapped could not be redrawn with a carriage return, so the text stays one
    // column short of the width, which must be at least 1.
    if (text.size() >= width) {
        text.resize(width - 1);
    }
    return text;
}

std::string Progress::LineText() const {
    char text[200];
    std::snprintf(text, sizeof text, "pelorin-batch: %zu/%zu done, %zu failures, %.1f jobs/s, %s left", Done, Total,
                  Failures, Rate(), TimeLeft().c_str());
    return text;
}

} // namespace PelorinBatch
