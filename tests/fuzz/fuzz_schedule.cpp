// The schedule strings and editor states a user (or a damaged settings store) hands the
// evaluator and the schedule editor: any text is refused or understood, and the search for the
// next due time ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CCheckLogic.h"
#include "CScheduler.h"
#include "ScheduleKind.h"
#include "ScheduleState.h"
#include "TimeOfDay.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring text =
        platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

    CScheduler::SClock clock;
    clock.localTime = [] {
        SYSTEMTIME t{};
        t.wYear = 2024;
        t.wMonth = 2;
        t.wDay = 29;
        t.wDayOfWeek = 4;
        t.wHour = 23;
        t.wMinute = 59;
        t.wSecond = 59;
        return t;
    };
    clock.processAge = [] { return std::chrono::seconds(5); };
    CScheduler scheduler(clock);
    (void)scheduler.AddSchedule(text.c_str());
    (void)scheduler.SetNextTime();
    (void)scheduler.CheckSchedule();

    (void)ReadScheduleKind(std::wstring_view(text));
    (void)ReadMonthState(text);
    (void)ReadWeekState(text);
    (void)ReadHourState(text);
    (void)ReadFulltimeChoice(text);
    STimeOfDay time{};
    (void)ReadTimeOfDay(text, &time);
    int hour = 0;
    int minute = 0;
    (void)CCheckLogic().ParseTime(text, &hour, &minute);
    return 0;
}
