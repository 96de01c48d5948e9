#include "platform/text/DateText.h"

#include "platform/text/LocalTime.h"

#include <QHash>
#include <QLocale>

#include <cstring>
#include <ctime>

namespace platform {

namespace {

// The locale whose data formats dates. For the system locale that is the
// locale of LC_TIME (as Qt's system locale answers date queries), taken
// directly: asking the system locale field by field costs more than the
// rest of a details row together.
QLocale dateLocale(const QLocale& current)
{
    if (current != QLocale::system())
        return current;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty())
            return QLocale(QString::fromLatin1(name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'))));
    }
    return current;
}

// A time format made only of the numeric fields H, h, m and s (one or two
// letters) and characters that are no letters, such as "HH:mm:ss": the
// text is written directly, as QLocale would write it with ASCII digits.
// Anything else (AM/PM, time zones, quoted text) is left to QLocale.
struct ClockPiece {
    char field = 0;  // 'H', 'm', 's', or 0 for the literal
    int width = 0;
    QString literal;
};

bool compileClock(const QString& format, QList<ClockPiece>& pieces)
{
    pieces.clear();
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'H' || c == u'h' || c == u'm' || c == u's') {
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            if (run > 2)
                return false;
            pieces.append({c == u'h' ? 'H' : char(c.unicode()), int(run), {}});
            i += run;
            continue;
        }
        if (c.isLetter() || c == u'\'')
            return false;
        if (pieces.isEmpty() || pieces.last().field != 0)
            pieces.append(ClockPiece{});
        pieces.last().literal.append(c);
        ++i;
    }
    return true;
}

// Writes the time at `out` (room for clockSize(pieces) characters); returns
// the end.
char16_t* writeClock(char16_t* out, const QList<ClockPiece>& pieces, const struct tm& local)
{
    for (const ClockPiece& piece : pieces) {
        if (piece.field == 0) {
            std::memcpy(out, piece.literal.constData(), std::size_t(piece.literal.size()) * sizeof(char16_t));
            out += piece.literal.size();
            continue;
        }
        const int value = piece.field == 'H' ? local.tm_hour : piece.field == 'm' ? local.tm_min : local.tm_sec;
        if (value >= 10 || piece.width == 2)
            *out++ = char16_t(u'0' + value / 10 % 10);
        *out++ = char16_t(u'0' + value % 10);
    }
    return out;
}

qsizetype clockSize(const QList<ClockPiece>& pieces)
{
    qsizetype size = 0;
    for (const ClockPiece& piece : pieces)
        size += piece.field == 0 ? piece.literal.size() : 2;
    return size;
}

// The date-and-time text of a listing cell, made from parts: most locales'
// short format is the short date format, a space and the short time format,
// and in a folder the dates of many entries fall on the same days and their
// times on the same minutes of a day. Each part is formatted by the locale
// once and then reused; the texts are the same ones the whole format gives.
struct DateTextFormatter {
    QLocale locale;           // the default locale this was made for
    QLocale formatter;        // whose data formats (see dateLocale)
    QString format;           // the whole short format
    QString dateFormat;       // its date part, when it splits
    QString timeFormat;       // its time part, when it splits
    bool splits = false;
    bool timeHasSeconds = true;
    bool numericClock = false;      // the time part written by appendClock
    QList<ClockPiece> clockPieces;
    qsizetype clockSize = 0;        // the most characters the time part takes
    bool namesTimeZone = false;  // "t": Qt's own conversion then
    bool ready = false;
    QHash<int, QString> days;         // by year, month and day
    QHash<int, QString> timesOfDay;   // by second (or minute) of the day
    QHash<qint64, QString> whole;     // by wall-clock time, when the format does not split

    void prepare(const QLocale& current)
    {
        locale = current;
        formatter = dateLocale(current);
        format = current.dateTimeFormat(QLocale::ShortFormat);
        dateFormat = current.dateFormat(QLocale::ShortFormat);
        timeFormat = current.timeFormat(QLocale::ShortFormat);
        splits = format == dateFormat + QLatin1Char(' ') + timeFormat && !dateFormat.contains(QLatin1Char('\''))
                 && !timeFormat.contains(QLatin1Char('\''));
        timeHasSeconds = timeFormat.contains(QLatin1Char('s'));
        namesTimeZone = format.contains(QLatin1Char('t'));
        numericClock = splits && formatter.zeroDigit() == QLatin1String("0") && compileClock(timeFormat, clockPieces);
        clockSize = numericClock ? platform::clockSize(clockPieces) : 0;
        days.clear();
        timesOfDay.clear();
        whole.clear();
        ready = true;
    }
};

}  // namespace

QString dateText(const QDateTime& time)
{
    return time.isValid() ? dateTextOfMSecs(time.toMSecsSinceEpoch()) : QString();
}

QString dateTextOfMSecs(qint64 msecs)
{
    if (msecs == kNoDateMSecs)
        return {};
    // Listings format a date per row: the locale and its format are looked
    // up once per thread and locale, and the local time comes from
    // listingLocalTime (Qt's own conversion re-reads the time zone on every
    // call).
    constexpr qsizetype kRememberedTexts = 4096;
    thread_local DateTextFormatter state;
    const QLocale locale;
    if (!state.ready || locale != state.locale)
        state.prepare(locale);
    // Whole seconds, rounded down as QDateTime does for times before 1970.
    const qint64 seconds = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
    const time_t value = time_t(seconds);
    struct tm local;
    if (state.namesTimeZone || !listingLocalTime(value, local))
        return locale.toString(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime(), QLocale::ShortFormat);
    const auto day = [&local] { return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday); };
    const auto clock = [&local] { return QTime(local.tm_hour, local.tm_min, local.tm_sec); };
    if (!state.splits) {
        // Keyed by the wall-clock time, which is what the text shows.
        const qint64 wall = seconds + local.tm_gmtoff;
        if (const auto found = state.whole.constFind(wall); found != state.whole.constEnd())
            return *found;
        const QString text = state.formatter.toString(QDateTime(day(), clock(), Qt::UTC), state.format);
        if (state.whole.size() >= kRememberedTexts)
            state.whole.clear();
        state.whole.insert(wall, text);
        return text;
    }
    const int dayKey = ((local.tm_year + 1900) * 16 + local.tm_mon) * 32 + local.tm_mday;
    auto dayText = state.days.constFind(dayKey);
    if (dayText == state.days.constEnd()) {
        if (state.days.size() >= kRememberedTexts)
            state.days.clear();
        dayText = state.days.insert(dayKey, state.formatter.toString(day(), state.dateFormat));
    }
    if (state.numericClock) {
        // Made on the stack and copied once: a text made at its largest size
        // and cut afterwards costs a second pass through the allocator.
        const qsizetype daySize = dayText->size();
        constexpr qsizetype kRoom = 128;
        if (daySize + 1 + state.clockSize <= kRoom) {
            char16_t buffer[kRoom];
            std::memcpy(buffer, dayText->constData(), std::size_t(daySize) * sizeof(char16_t));
            buffer[daySize] = u' ';
            const char16_t* end = writeClock(buffer + daySize + 1, state.clockPieces, local);
            return QString(reinterpret_cast<const QChar*>(buffer), end - buffer);
        }
    }
    const int clockKey = local.tm_hour * 3600 + local.tm_min * 60 + (state.timeHasSeconds ? local.tm_sec : 0);
    auto clockText = state.timesOfDay.constFind(clockKey);
    if (clockText == state.timesOfDay.constEnd())
        clockText = state.timesOfDay.insert(clockKey, state.formatter.toString(clock(), state.timeFormat));
    QString text;
    text.reserve(dayText->size() + 1 + clockText->size());
    text.append(*dayText).append(QLatin1Char(' ')).append(*clockText);
    return text;
}

}  // namespace platform
