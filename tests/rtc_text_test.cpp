/*
 * Checks the conversion between a count of seconds and a calendar date, the texts made from it,
 * and the setting of date and time. Counts start at 2012-01-01 00:00:00. The text tests first put
 * a format into the shared Transmitter.rtcflags, date format in the high four bits and time format
 * in the low four, then call a formatter with a buffer of their own. The RtcSet tests write the
 * clock and read it back, so they first put the emulated clock at a known point.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "rtc_text.h"
#include "target.h"

namespace {

constexpr u32 ONE_DAY = 86400;

std::string date_text(u8 format, u32 value) {
    char buf[40];
    Transmitter.rtcflags = (u8)(format << 4);
    // The returned std::string is a copy, made before `buf` goes out of scope.
    return RTC_GetDateFormatted(buf, value);
}

std::string time_text(u8 format, u32 value) {
    char buf[40];
    Transmitter.rtcflags = format;
    return RTC_GetTimeFormatted(buf, value);
}

TEST(RtcText, EveryDayMatchesTheCivilCalendarAndConvertsBack) {
    using namespace std::chrono;
    const sys_days epoch = sys_days{year{2012} / January / 1};
    // This is day 24836, and the largest value tested, 2145842745, still lies below 2^31.
    const u32 last = (u32)(sys_days{year{2079} / December / 31} - epoch).count();
    for (u32 d = 0; d <= last; d++) {
        year_month_day ymd{epoch + days{d}};
        u16 y;
        u8 m, dd;
        // The added 12345 seconds are 03:25:45, the time given to RTC_GetSerial below, so the way
        // back must restore the seconds as well as the day.
        const u32 value = d * ONE_DAY + 12345;
        RTC_GetDate(value, &y, &m, &dd);
        ASSERT_EQ(y, (int)ymd.year()) << d;
        ASSERT_EQ(m, (unsigned)ymd.month()) << d;
        ASSERT_EQ(dd, (unsigned)ymd.day()) << d;
        ASSERT_EQ(RTC_GetSerial(y, m, dd, 3, 25, 45), value) << d;
    }
}

TEST(RtcText, DateFormats) {
    const u32 jan5_2013 = RTC_GetSerial(2013, 1, 5, 0, 0, 0);
    const u32 mar5_2013 = RTC_GetSerial(2013, 3, 5, 0, 0, 0);
    struct Case {
        u8 format;
        // Day offsets count from 0 in the leap year 2012: 59 = 31 + 28 gives 29 February, 350 =
        // 335 + 15 gives 16 December, and 366 is the first day of 2013. Formats 7 and 15 print the
        // same form as format 0.
        u32 value;
        const char *text;
    } cases[] = {
        {0, 0, "2012-01-01"},           {0, ONE_DAY * 366, "2013-01-01"}, {0, ONE_DAY * 59, "2012-02-29"},
        {1, jan5_2013, "01/05/2013"},   {2, jan5_2013, "05.01.2013"},     {3, jan5_2013, "JAN 5 2013"},
        {4, mar5_2013, "05. MRZ 2013"}, {5, mar5_2013, "05.03.13"},       {3, ONE_DAY * 350, "DEC 16 2012"},
        {7, jan5_2013, "2013-01-05"},   {15, mar5_2013, "2013-03-05"},
    };
    for (const auto &c : cases) EXPECT_EQ(date_text(c.format, c.value), c.text) << (int)c.format;
}

TEST(RtcText, TimeFormatsAndShortForms) {
    struct Case {
        u8 format;
        // 43199 and 43200 are the two sides of noon. In the 12-hour form hour 0 prints as 12 AM,
        // and a one-digit hour is padded with a space.
        u32 value;
        const char *text;
    } cases[] = {
        {0, 0, " 0:00:00"},
        {0, 43199, "11:59:59"},
        {0, ONE_DAY - 1, "23:59:59"},
        {1, 43199, "11:59:59 AM"},
        {1, 43200, "12:00:00 PM"},
        {1, 0, "12:00:00 AM"},
        {1, 13 * 3600 + 5, " 1:00:05 PM"},
    };
    for (const auto &c : cases) EXPECT_EQ(time_text(c.format, c.value), c.text) << c.value;

    char buf[40];
    const u32 v = RTC_GetSerial(2014, 7, 9, 14, 3, 2);
    Transmitter.rtcflags = 0x31;  // 12 hours, US date
    EXPECT_STREQ(RTC_GetTimeFormattedBigbox(buf, v), " 2:03:02");
    EXPECT_STREQ(RTC_GetTimeStringShort(buf, v), " 2:03");
    // These two forms put the day first although date format 3 is set, which elsewhere puts the
    // month first.
    EXPECT_STREQ(RTC_GetDateFormattedBigbox(buf, v), "09.07.14");
    EXPECT_STREQ(RTC_GetDateStringLong(buf, v), " 9.07.2014");
}

TEST(RtcText, MonthNamesFollowTheDateFormat) {
    char buf[8];
    Transmitter.rtcflags = 3 << 4;
    EXPECT_STREQ(RTC_GetMonthFormatted(buf, 10), "OCT");
    Transmitter.rtcflags = 4 << 4;
    EXPECT_STREQ(RTC_GetMonthFormatted(buf, 10), "OKT");
    EXPECT_STREQ(RTC_GetMonthFormatted(buf, 13), "13");  // no name past December
    Transmitter.rtcflags = 0;
    EXPECT_STREQ(RTC_GetMonthFormatted(buf, 3), "03");
}

TEST(RtcText, FieldOrderOfTheSetupPage) {
    struct Case {
        u8 format, l, m, r;
    } cases[] = {{0, YEAR, MONTH, DAY}, {1, MONTH, DAY, YEAR}, {2, DAY, MONTH, YEAR}, {3, MONTH, DAY, YEAR},
                 {4, DAY, MONTH, YEAR}, {5, DAY, MONTH, YEAR}, {9, YEAR, MONTH, DAY}};
    for (const auto &c : cases) {
        u8 l, m, r;
        // Format 9 must give the same order as format 0.
        RTC_GetDateFormattedOrder(c.format, &l, &m, &r);
        EXPECT_EQ(l, c.l) << (int)c.format;
        EXPECT_EQ(m, c.m) << (int)c.format;
        EXPECT_EQ(r, c.r) << (int)c.format;
    }
}

class RtcSet : public ::testing::Test {
   protected:
    void SetUp() override {
        // The tests below compare exact seconds, so time must not run on between setting and
        // reading; the clock is put at 0 before RTC_Init.
        EMU_ClockSetVirtual(1);
        EMU_ClockReset();
        EMU_ClockSetMs(0);
        RTC_Init();
    }
    void TearDown() override { EMU_ClockSetVirtual(0); }
    static void date_now(u16 *y, u8 *m, u8 *d) { RTC_GetDate(RTC_GetValue(), y, m, d); }
};

TEST_F(RtcSet, SetDateKeepsTheTimeOfDayAndClampsTheYear) {
    RTC_SetValue(RTC_GetSerial(2015, 6, 1, 10, 20, 30));
    struct Case {
        // The cases run in sequence, each starting from the date the one before left. Year 5
        // counts from 2012 and gives 2017, while 2099 is cut to 2079 and month 14 to 12.
        u16 year, month, day;
        u16 y;
        u8 m, d;
    } cases[] = {
        {2013, 1, 1, 2013, 1, 1},   {2012, 12, 31, 2012, 12, 31}, {2099, 5, 6, 2079, 5, 6},
        {5, 2, 29, 2017, 3, 1},    // a year offset; 29 Feb of a normal year runs on into March
        {2020, 0, 0, 2020, 1, 1},  // a month or day of 0 would count backwards out of the table
        {2020, 14, 2, 2020, 12, 2},
    };
    for (const auto &c : cases) {
        RTC_SetDate(c.year, c.month, c.day);
        u16 y;
        u8 m, d;
        date_now(&y, &m, &d);
        EXPECT_EQ(y, c.y) << c.year;
        EXPECT_EQ(m, c.m) << c.year;
        EXPECT_EQ(d, c.d) << c.year;
        EXPECT_EQ(RTC_GetTimeValue(RTC_GetValue()), 10u * 3600 + 20 * 60 + 30);
    }
    RTC_SetDate(2013, 1, 1);
    u32 a = RTC_GetValue();
    RTC_SetDate(2012, 12, 31);
    // Both dates carry the same time of day, so the step back over the new year is exactly 86400
    // seconds.
    EXPECT_EQ(a - RTC_GetValue(), ONE_DAY);
}

TEST_F(RtcSet, SetTimeKeepsTheDay) {
    // One second before midnight on a leap day: a time of day carried over wrongly would show up
    // as a different date.
    RTC_SetValue(RTC_GetSerial(2016, 2, 29, 23, 59, 59));
    RTC_SetTime(7, 8, 9);
    EXPECT_EQ(RTC_GetValue(), RTC_GetSerial(2016, 2, 29, 7, 8, 9));
}

}  // namespace
