#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace PelorinBatch {

/// How the batch shows its progress on standard error.
enum class ProgressStyle {
    Bar,   ///< one line redrawn in place: for a terminal
    Lines, ///< a plain line now and then: for logs
    None,
};

/// "auto" chooses Bar when the stream is a terminal (and TERM is not "dumb"), else Lines.
ProgressStyle ChooseProgressStyle(const std::string& option, std::FILE* stream);

/// Done/total, failures so far, rate and time left. Thread-safe; the bar redraws itself while jobs run.
class Progress {
public:
    Progress(ProgressStyle style, std::FILE* stream, size_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void JobDone(bool failed);
    /// Leaves the final state on screen; called once, after the last job.
    void Finish();

    /// The text of the bar (without the carriage return) for a terminal of the given width.
    std::string BarText(size_t width) const;
    std::string LineText() const;

private:
    void Tick();
    double Rate() const;
    std::string TimeLeft() const;
    size_t TerminalWidth() const;

    ProgressStyle Style;
    std::FILE* Stream;
    size_t Total;
    size_t Done = 0;
    size_t Failures = 0;
    size_t NextLineAt = 0;
    std::chrono::steady_clock::time_point Start;
    std::chrono::steady_clock::time_point LastLine;
    bool Finished = false;
    mutable std::mutex Lock;
    std::condition_variable Wake;
    std::thread Ticker;
};

} // namespace PelorinBatch
