// Wall-clock time. With the virtual clock the device's calendar starts at the profile's
// localTimeAtStart and moves with the clock, so tests get the same dates on every machine; the
// virtual device lives in UTC (local time = system time).
#include "platform/internal/device_state.h"
#include "platform/kernel.h"

#include <cerrno>
#include <ctime>
#include <time.h>

namespace ce {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<std::int64_t>(yoe) + era * 400 + (*m <= 2);
}

constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t ToMs(const SYSTEMTIME& t) {
    const unsigned month = t.wMonth < 1 ? 1 : (t.wMonth > 12 ? 12 : t.wMonth);
    const unsigned day = t.wDay < 1 ? 1 : t.wDay; // a day past the month's end carries over
    return DaysFromCivil(t.wYear, month, day) * kMsPerDay + t.wHour * 3'600'000LL +
           t.wMinute * 60'000LL + t.wSecond * 1'000LL + t.wMilliseconds;
}

void FromMs(std::int64_t ms, SYSTEMTIME* st) {
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, &y, &m, &d);
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    st->wHour = static_cast<WORD>(rest / 3'600'000);
    st->wMinute = static_cast<WORD>(rest / 60'000 % 60);
    st->wSecond = static_cast<WORD>(rest / 1'000 % 60);
    st->wMilliseconds = static_cast<WORD>(rest % 1'000);
}

void VirtualTime(SYSTEMTIME* st) {
    const detail::DeviceState& d = detail::Dev();
    const std::int64_t elapsed =
        static_cast<std::int64_t>(d.virtualNow) - static_cast<std::int64_t>(d.profile.startTimeMs);
    FromMs(ToMs(d.profile.localTimeAtStart) + elapsed, st);
}

void HostTime(SYSTEMTIME* st, bool local) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    const std::time_t secs = ts.tv_sec;
    if (local)
        localtime_r(&secs, &tm);
    else
        gmtime_r(&secs, &tm);
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1'000'000);
}

} // namespace

void GetLocalTime(SYSTEMTIME* st) {
    if (st == nullptr) return;
    if (detail::Dev().profile.virtualClock)
        VirtualTime(st);
    else
        HostTime(st, true);
}

void GetSystemTime(SYSTEMTIME* st) {
    if (st == nullptr) return;
    if (detail::Dev().profile.virtualClock)
        VirtualTime(st);
    else
        HostTime(st, false);
}

// The virtual clock moves only when the test says so: sleeping on it returns at once.
void Sleep(DWORD ms) {
    if (detail::Dev().profile.virtualClock || ms == 0) return;
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace ce
