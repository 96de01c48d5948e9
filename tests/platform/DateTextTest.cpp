// Date texts of listing cells are built from remembered parts (day, time of
// day); they must read exactly as the locale's whole short format does.
#include "platform/DetailsColumns.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <ctime>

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
}
