// The driver of a scripted run: it carries out a script's commands on the running program from
// the device's idle hook, so every step starts when the program waits for input, whichever
// loop (the main one, a menu's, a dialog's) is waiting. It acts only as the user would (device
// input) and reads only what the user could see: window texts, menus, message boxes, the
// screen, and the document through the editor's messages.
#pragma once

#include "platform/automation.h"
#include "script/language.h"

#include <cstdint>
#include <functional>
#include <string>

namespace wf::script {

// The status of a run.
inline constexpr int StatusPassed = 0;
inline constexpr int StatusFailed = 1; // a check or a step failed
inline constexpr int StatusMisuse = 2; // the script could not be read or asks the impossible

class Driver {
public:
    explicit Driver(Script script);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Installs the idle hook on the running device. Once the script is done, or as soon as a
    // check fails, the hook stops the program's loops (as WM_QUIT does).
    void Install();
    // After the program's loop has ended: carries out what is left (checks of files), removes
    // the hook and returns the run's status; a program that ended with a non-zero code of its
    // own gives that code when nothing failed.
    int Finish(int programExitCode);

    // Where failures are reported (default: standard error).
    void ReportTo(std::string* sink) { sink_ = sink; }
    // What the desktop window's close button does (`close`); without it the window in front
    // is sent WM_CLOSE.
    void OnClose(std::function<void()> close) { close_ = std::move(close); }
    // Records, for each command that gave input, the real time from the input to the moment
    // the program waits again with the result on the screen: "LINE MICROSECONDS" lines.
    void TimeInto(std::string* times) { times_ = times; }

private:
    enum class Result { Next, Yield, Stop };
    bool OnIdle();
    Result Run(const Command& c);
    Result RunMenu(const Command& c);
    Result Check(const Command& c);
    bool ItemIs(const Command& c, const ce::automation::ScreenItem& item);
    Result Fail(const Command& c, const std::string& what, int status = StatusFailed);
    Result Input(); // input was queued: the next step comes when it has been handled
    bool OnScreen(const Command& c, long long x, long long y);

    Script script_;
    std::size_t next_ = 0;
    int status_ = StatusPassed;
    bool stopped_ = false;
    bool started_ = false;
    std::string* sink_ = nullptr;
    std::function<void()> close_;
    std::string* times_ = nullptr;
    int timedLine_ = 0;
    std::int64_t inputAt_ = 0; // steady clock, microseconds
    // A command of several steps: which step, and what the earlier ones left.
    int phase_ = 0;
    std::size_t menuCaption_ = 0;
    std::size_t menuDepth_ = 0;
    std::uint64_t downAt_ = 0;
};

} // namespace wf::script
