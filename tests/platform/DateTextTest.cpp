// Date texts of listing cells are built from remembered parts (day, time of
// day); they must read exactly as the locale's whole short format does.
#include "platform/text/DateText.h"
#include "platform/text/LocalTime.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <cstdint>
#include <ctime>
#include <vector>

namespace {

class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~ScopedZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) : m_old(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

}  // namespace

TEST(DateText, ReadsAsTheLocalesShortFormatAcrossLocalesAndZones)
{
    // Times that share a day, share a minute, straddle midnight and a DST
    // change, have one-digit hours, and lie far apart.
    const qint64 base = 1700000000;
    const QList<qint64> times = {base,         base + 1,     base + 59,    base + 3600 * 5, base + 86399,
                                 base + 86400, 1679792400,   1679796000,   1698541200,      0,
                                 951782400,    2000000000,   base - 3 * 365 * 86400, base + 7 * 3600 + 9};
    for (const char* zone : {"UTC", "Europe/Berlin", "Asia/Kolkata", "America/St_Johns"}) {
        ScopedZone tz(zone);
        // C (numeric 24-hour time), en_US (AM/PM), de_DE, ja_JP, ar_EG
        // (non-ASCII digits), fr_CA.
        for (const char* name : {"C", "en_US", "de_DE", "ja_JP", "ar_EG", "fr_CA"}) {
            ScopedLocale locale{QLocale(QString::fromLatin1(name))};
            for (int round = 0; round < 2; ++round) {  // the second round reads remembered parts
                for (qint64 seconds : times) {
                    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
                    EXPECT_EQ(platform::dateText(time), QLocale().toString(time.toLocalTime(), QLocale::ShortFormat))
                        << zone << ' ' << name << ' ' << seconds;
                }
            }
        }
    }
}

TEST(DateText, InvalidTimeGivesNoText)
{
    EXPECT_TRUE(platform::dateText(QDateTime()).isEmpty());
    EXPECT_TRUE(platform::dateTextOfMSecs(platform::kNoDateMSecs).isEmpty());
}

TEST(DateText, FractionsOfASecondRoundDownOnBothSidesOf1970)
{
    ScopedZone tz("UTC");
    for (qint64 msecs : {qint64(-1500), qint64(-1), qint64(999), qint64(1700000000999)}) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        EXPECT_EQ(platform::dateTextOfMSecs(msecs), QLocale().toString(time.toLocalTime(), QLocale::ShortFormat))
            << msecs;
    }
}

TEST(ListingLocalTime, AgreesWithLocaltimeAcrossZoneChanges)
{
    // Zones with DST, half-hour DST (Lord Howe), a 45-minute offset, none,
    // and a southern-hemisphere change; the zone is switched between rounds
    // so that remembered offsets of the previous zone must not be used.
    std::vector<std::time_t> times;
    std::uint64_t state = 12345;
    auto next = [&state] { return state = state * 6364136223846793005ull + 1442695040888963407ull; };
    for (int i = 0; i < 4000; ++i)
        times.push_back(std::time_t(std::int64_t(next() >> 33) - (std::int64_t(1) << 30) + 1700000000));
    // Every quarter hour around the changes of 2023 in Europe, the US and Lord Howe.
    for (std::time_t start : {std::time_t(1679792400 - 86400), std::time_t(1698541200 - 86400),
                              std::time_t(1678604400 - 86400), std::time_t(1680969600 - 86400)})
        for (std::time_t t = start; t < start + 2 * 86400; t += 900)
            times.push_back(t);
    times.push_back(0);
    times.push_back(-1);
    times.push_back(-2208988800);  // 1900
    for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC",
                             "America/New_York", "Europe/Berlin"}) {
        ScopedZone tz(zone);
        for (int round = 0; round < 2; ++round) {
            for (std::time_t t : times) {
                struct tm expected {}, actual {};
                ASSERT_NE(::localtime_r(&t, &expected), nullptr);
                ASSERT_TRUE(platform::listingLocalTime(t, actual));
                const auto fields = [](const struct tm& v) {
                    return std::vector<long>{v.tm_year, v.tm_mon, v.tm_mday, v.tm_hour, v.tm_min, v.tm_sec,
                                             v.tm_wday, v.tm_yday, v.tm_isdst, v.tm_gmtoff};
                };
                ASSERT_EQ(fields(actual), fields(expected)) << zone << ' ' << t;
            }
        }
    }
}
