// The millisecond clock, sleeping and the calendar, behind a swappable clock back-end. The real
// back-end uses the monotonic system clock (no SDL needed) and the local time zone; its sleeps end
// early once a termination signal is noted.
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/internal.h"
#include "platform/read_tap.h"
#include "platform/service_backends.h"
#include "platform/system.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

class RealClock final : public detail::ClockBackend {
  public:
    int MilliSecs() override {
        const auto elapsed = SteadyClock::now() - start_;
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    // Sleeps in short steps and not at all once a termination signal is noted: a signal does
    // not cut a sleep short by itself, and no wait may keep the program from saving and ending.
    void Delay(int ms) override {
        constexpr int kStep = 10;
        while (ms > 0 && !TerminationRequested()) {
            const int step = ms < kStep ? ms : kStep;
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
            ms -= step;
        }
    }
    std::tm LocalTime() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local;
    }

  private:
    SteadyClock::time_point start_ = SteadyClock::now();
};

RealClock& TheRealClock() {
    static RealClock clock;
    return clock;
}

// Touching the real clock during static initialisation makes MilliSecs count from the start of
// the process rather than from its first call.
[[maybe_unused]] const bool clock_started = (TheRealClock(), true);

detail::ClockBackend* installed = nullptr;

detail::ClockBackend& Clock() {
    return installed ? *installed : TheRealClock();
}

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

namespace detail {
void InstallClockBackend(ClockBackend* backend) {
    installed = backend;
}

int ClockNow() {
    return Clock().MilliSecs();
}
}  // namespace detail

int MilliSecs() {
    ReadTap* tap = InstalledReadTap();
    return tap ? tap->Number(ReadKind::Clock, [] { return Clock().MilliSecs(); }) : Clock().MilliSecs();
}

void Delay(int ms) {
    if (ms > 0) Clock().Delay(ms);
}

namespace {

std::string DateNow() {
    const std::tm t = Clock().LocalTime();
    // Month names are written by hand: strftime's %b follows the locale.
    const int month = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %04d", t.tm_mday, kMonths[month], t.tm_year + 1900);
    return text;
}

std::string TimeNow() {
    const std::tm t = Clock().LocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace

std::string CurrentDate() {
    ReadTap* tap = InstalledReadTap();
    return tap ? tap->Text(ReadKind::Date, DateNow) : DateNow();
}

std::string CurrentTime() {
    ReadTap* tap = InstalledReadTap();
    return tap ? tap->Text(ReadKind::Time, TimeNow) : TimeNow();
}

}  // namespace platform
