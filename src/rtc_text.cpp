// Clock text and calendar arithmetic for the years 2012 to 2079, where every
// fourth year, starting with 2012, is a leap year.
#include "rtc_text.h"

#include "target.h"
#include "config/language.h"

namespace {

// Row 0 is for common years, row 1 for leap years. Entry m is the number of days before 0-based
// month m, and entry 12 is the length of the year.
constexpr u16 daysInYear[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};
constexpr const char *usmonth[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char *germanmonth[12] = {"JAN", "FEB", "MRZ", "APR", "MAI", "JUN",
                                         "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"};
// Offset 67 is 2079. The last second of that year is 2145916799 counted from 2012-01-01, which
// still fits in 31 bits.
enum { MAX_YEAR_OFFSET = 67, NUM_TIME_FORMATS = 2, NUM_DATE_FORMATS = 6 };

struct DateCache {
    u32 daynum;
    u8 day;    // 0-based
    u8 month;  // 0-based
    u8 year;   // offset from 2012
    u8 valid;
};
// Holds the last day converted, so repeated formatting of one date skips the calendar work. Day
// number 0 is a real date, 2012-01-01, so valid is what marks the cache as filled.
DateCache today;

// Days from 2012-01-01 to the first day of year offset y.
u32 days_before(u32 y) {
    // The second term counts the leap years already completed: offset 1 gives 366 because 2012 has
    // 366 days, and offset 5 gives 1827.
    return 365 * y + (y + 3) / 4;
}

// Splits a day number into the 0-based fields of today. Day 60 gives year offset 0 and the leap
// row, where March starts at 60, so the result is month 2, day 0: 1 March 2012.
void convert_day(u32 daynum) {
    if (today.valid && today.daynum == daynum) return;
    // Four years make 1461 days, which gives the starting year. The loops then ensure that daynum
    // lies from days_before(y) up to, but not including, days_before(y + 1).
    u32 y = (u32)((u64)daynum * 4 / 1461);
    while (y > 0 && days_before(y) > daynum) y--;
    while (days_before(y + 1) <= daynum) y++;
    u32 d = daynum - days_before(y);
    const u16 *start = daysInYear[y % 4 == 0];
    u8 m = 0;
    while (m < 11 && start[m + 1] <= d) m++;
    today.daynum = daynum;
    today.year = (u8)y;
    today.month = m;
    today.day = (u8)(d - start[m]);
    today.valid = 1;
}

unsigned time_format() {
    // The low four bits hold the time format, and the next four hold the date format. Only time
    // format 1 selects the 12-hour clock.
    return Transmitter.rtcflags & 0x0F;
}

unsigned date_format() {
    unsigned f = (Transmitter.rtcflags >> 4) & 0x0F;
    return f < NUM_DATE_FORMATS ? f : 0;
}

// Hour as the chosen time format shows it.
unsigned shown_hour(u32 value) {
    unsigned hour = (value / 3600) % 24;
    if (time_format() == 1) {
        hour %= 12;
        // Midnight and noon both leave 0 here and are shown as 12, while 13 becomes 1.
        if (hour == 0) hour = 12;
    }
    return hour;
}

u32 day_number(u16 year, u16 month, u16 day) {
    // A year below 2012 is taken as an offset already, so 12 and 2024 mean the same year.
    int y = year >= 2012 ? year - 2012 : year;
    if (y > MAX_YEAR_OFFSET) y = MAX_YEAR_OFFSET;
    // Out-of-range months and days would index past the month table or
    // wrap the day count; keep them inside the calendar instead.
    if (month < 1) month = 1;
    if (month > 12) month = 12;
    if (day < 1) day = 1;
    if (day > 31) day = 31;
    // Day 31 of a shorter month runs on into the next one: 31 April yields 1 May.
    return days_before((u32)y) + daysInYear[y % 4 == 0][month - 1] + day - 1;
}

u32 time_part(u16 hour, u16 minute, u16 second) {
    return (u32)hour * 3600 + (u32)minute * 60 + second;
}

}  // namespace

u32 RTC_GetDateValue(u32 value) {
    return value / 86400;
}

u32 RTC_GetTimeValue(u32 value) {
    return value % 86400;
}

int RTC_GetNumberTimeFormats() {
    return NUM_TIME_FORMATS;
}

int RTC_GetNumberDateFormats() {
    return NUM_DATE_FORMATS;
}

void RTC_GetDate(u32 value, u16 *year, u8 *month, u8 *day) {
    // Every date formatter gets its fields through this call, which refreshes today before the
    // 1-based values are read from it.
    convert_day(RTC_GetDateValue(value));
    *year = (u16)(2012 + today.year);
    *month = (u8)(today.month + 1);
    *day = (u8)(today.day + 1);
}

const char *RTC_GetTimeString(char *str, u32 value) {
    tfp_sprintf(str, "%2d:%02d:%02d", shown_hour(value), (int)(value / 60 % 60), (int)(value % 60));
    return str;
}

const char *RTC_GetTimeFormatted(char *str, u32 value) {
    RTC_GetTimeString(str, value);
    if (time_format() == 1) {
        char *end = str;
        while (*end) end++;
        // Written over the terminator of the time text, so str needs room for three more
        // characters. 43200 is noon, which counts as PM.
        tfp_sprintf(end, " %s", RTC_GetTimeValue(value) < 43200 ? "AM" : "PM");
    }
    return str;
}

const char *RTC_GetTimeFormattedBigbox(char *str, u32 value) {
    return RTC_GetTimeString(str, value);
}

const char *RTC_GetTimeStringShort(char *str, u32 value) {
    tfp_sprintf(str, "%2d:%02d", shown_hour(value), (int)(value / 60 % 60));
    return str;
}

const char *RTC_GetDateFormatted(char *str, u32 value) {
    u16 year;
    u8 month, day;
    RTC_GetDate(value, &year, &month, &day);
    switch (date_format()) {
        case 1:
            tfp_sprintf(str, "%02d/%02d/%4d", month, day, year);
            break;
        case 2:
            tfp_sprintf(str, "%02d.%02d.%4d", day, month, year);
            break;
        case 3:
            tfp_sprintf(str, "%3s %d %4d", usmonth[month - 1], day, year);
            break;
        case 4:
            tfp_sprintf(str, "%02d. %3s %4d", day, germanmonth[month - 1], year);
            break;
        case 5:
            tfp_sprintf(str, "%02d.%02d.%2d", day, month, year % 100);
            break;
        default:
            tfp_sprintf(str, "%4d-%02d-%02d", year, month, day);
            break;
    }
    return str;
}

const char *RTC_GetDateFormattedBigbox(char *str, u32 value) {
    u16 year;
    u8 month, day;
    RTC_GetDate(value, &year, &month, &day);
    tfp_sprintf(str, "%02d.%02d.%02d", day, month, year % 100);
    return str;
}

const char *RTC_GetDateStringLong(char *str, u32 value) {
    u16 year;
    u8 month, day;
    RTC_GetDate(value, &year, &month, &day);
    tfp_sprintf(str, "%2d.%02d.%04d", day, month, year);
    return str;
}

const char *RTC_GetMonthFormatted(char *str, u32 month) {
    unsigned f = date_format();
    // The range check comes before the table lookup; a month outside 1 to 12 is printed as a
    // number.
    if (month >= 1 && month <= 12 && f == 3) {
        tfp_sprintf(str, "%s", usmonth[month - 1]);
    } else if (month >= 1 && month <= 12 && f == 4) {
        tfp_sprintf(str, "%s", germanmonth[month - 1]);
    } else {
        tfp_sprintf(str, "%02d", (int)month);
    }
    return str;
}

void RTC_GetDateFormattedOrder(u8 format, u8 *left, u8 *middle, u8 *right) {
    // Rows are indexed by date format and must match the field order of the cases in
    // RTC_GetDateFormatted.
    static constexpr u8 order[NUM_DATE_FORMATS][3] = {
        {YEAR, MONTH, DAY}, {MONTH, DAY, YEAR}, {DAY, MONTH, YEAR},
        {MONTH, DAY, YEAR}, {DAY, MONTH, YEAR}, {DAY, MONTH, YEAR},
    };
    if (format >= NUM_DATE_FORMATS) format = 0;
    *left = order[format][0];
    *middle = order[format][1];
    *right = order[format][2];
}

u32 RTC_GetSerial(u16 year, u16 month, u16 day, u16 hour, u16 minute, u16 second) {
    return day_number(year, month, day) * 86400 + time_part(hour, minute, second);
}

void RTC_SetTime(u16 hour, u16 minute, u16 second) {
    u32 value = RTC_GetValue();
    // Subtracting the time of day leaves midnight of the current date. The parts are not
    // range-checked, so hour 24 lands on the next day.
    RTC_SetValue(value - RTC_GetTimeValue(value) + time_part(hour, minute, second));
}

void RTC_SetDate(u16 year, u16 month, u16 day) {
    u32 value = RTC_GetValue();
    // The time of day is carried over unchanged to the new date.
    RTC_SetValue(day_number(year, month, day) * 86400 + RTC_GetTimeValue(value));
}

const char *RTC_Name(char *str, int i) {
    tfp_sprintf(str, "%s", _tr(i == 0 ? "Clock" : "Date"));
    return str;
}
