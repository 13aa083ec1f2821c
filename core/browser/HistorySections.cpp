/*
 * Turns a newest-first list of visits into day sections with localized headers, and filters visits
 * and bookmarks by a search text. The constructor prepares an ICU calendar and date format for one
 * locale and time zone; the grouping pass then asks the calendar for day bounds and the format for
 * headers. Both objects sit behind one pointer and are reused, and the day methods change the
 * calendar even though they are const, so calls must not overlap. Bookmark filtering, visibility
 * and the empty text need neither.
 */
#include "core/browser/HistorySections.h"

#include "core/foundation/CaseFolding.h"
#include "core/foundation/Localized.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>
#include <unicode/unistr.h>

#include <cmath>
#include <optional>

namespace vorn {
namespace {

using Micros = std::chrono::microseconds;

// Microseconds become ICU's milliseconds, fraction kept: 1500 gives 1.5.
UDate toUDate(RecordDate date) {
    return static_cast<UDate>(date.time_since_epoch().count()) / 1000.0;
}

// Rounds instead of truncating, so a floating-point error just below a whole microsecond can't
// lose one.
RecordDate fromUDate(UDate milliseconds) {
    return RecordDate(Micros(static_cast<std::int64_t>(std::llround(milliseconds * 1000.0))));
}

// `folded` must already be case folded; an empty one matches every row.
bool matches(const std::string& url, const std::string& title, const std::u16string& folded) {
    return folded.empty() || containsFolded(url, folded) || containsFolded(title, folded);
}

} // namespace

// Either pointer may be null when ICU could not create the object, so each use checks first.
struct HistorySections::Icu {
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::DateFormat> format;
};

HistorySections::HistorySections(const std::string& locale, const std::string& timeZone) : m_icu(new Icu) {
    const icu::Locale where(locale.c_str());
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone it is given, so it gets a clone; the original is left for the
    // format below.
    m_icu->calendar.reset(icu::Calendar::createInstance(zone->clone(), where, status));
    if (U_FAILURE(status)) {
        m_icu->calendar.reset();
    }
    m_icu->format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kFullRelative, where));
    if (m_icu->format) {
        m_icu->format->adoptTimeZone(zone.release());
        // Without it English writes "today" in lower case at the head of a section.
        status = U_ZERO_ERROR;
        m_icu->format->setContext(UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    }
}

HistorySections::~HistorySections() = default;

std::unique_ptr<HistorySections> HistorySections::forUser() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string zoneName;
    id.toUTF8String(zoneName);
    return std::make_unique<HistorySections>(icu::Locale::getDefault().getName(), zoneName);
}

RecordDate HistorySections::startOfDay(RecordDate date) const {
    if (!m_icu->calendar) {
        // Without a calendar, days are UTC days; floor also rounds dates before 1970 down to their
        // own day.
        return std::chrono::floor<std::chrono::days>(date);
    }
    UErrorCode status = U_ZERO_ERROR;
    auto& calendar = *m_icu->calendar;
    calendar.setTime(toUDate(date), status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const UDate start = calendar.getTime(status);
    return U_SUCCESS(status) ? fromUDate(start) : std::chrono::floor<std::chrono::days>(date);
}

RecordDate HistorySections::startOfNextDay(RecordDate dayStart) const {
    const auto fallback = dayStart + std::chrono::days(1);
    if (!m_icu->calendar) {
        return fallback;
    }
    UErrorCode status = U_ZERO_ERROR;
    auto& calendar = *m_icu->calendar;
    calendar.setTime(toUDate(dayStart), status);
    // Adds a calendar day, not 24 hours. Where clocks skip midnight, a day may start at 01:00; the
    // next date is then also 01:00, and startOfDay takes it back to 00:00.
    calendar.add(UCAL_DATE, 1, status);
    const UDate next = calendar.getTime(status);
    return U_SUCCESS(status) ? startOfDay(fromUDate(next)) : fallback;
}

std::string HistorySections::header(RecordDate date) const {
    if (!m_icu->format) {
        return {};
    }
    icu::UnicodeString text;
    m_icu->format->format(toUDate(date), text);
    std::string header;
    text.toUTF8String(header);
    return header;
}

std::vector<HistorySection> HistorySections::sections(const std::vector<HistoryEntry>& newestFirst,
                                                      std::string_view search) const {
    const auto folded = foldCase(search);
    std::vector<HistorySection> result;
    std::optional<RecordDate> day;
    RecordDate nextDay;
    // The records come newest first, so one day's visits stand together; each day runs
    // from the calendar's start of it to the start of the next calendar day (23- and
    // 25-hour days included), so the calendar is asked once per day, not per visit.
    for (const auto& entry : newestFirst) {
        // `day` and `nextDay` bound the current day. With visits on Tuesday 10:00, Tuesday 09:00
        // and Monday 23:00, the first and third enter this branch, the second does not.
        if (!day || entry.date < *day || entry.date >= nextDay) {
            const auto start = startOfDay(entry.date);
            if (!day || *day != start) {
                result.push_back({.header = header(start), .items = {}});
            }
            day = start;
            nextDay = startOfNextDay(start);
        }
        // The first entry has always opened a section, so back() is valid. Sections open before
        // the filter runs, hence the removal of empty ones at the end.
        if (matches(entry.url, entry.title, folded)) {
            result.back().items.push_back({.id = entry.id, .url = entry.url, .title = entry.title});
        }
    }
    std::erase_if(result, [](const HistorySection& section) { return section.items.empty(); });
    return result;
}

std::vector<PageRow> HistorySections::bookmarkRows(const std::vector<BookmarkEntry>& newestFirst,
                                                   std::string_view search) {
    const auto folded = foldCase(search);
    std::vector<PageRow> rows;
    for (const auto& entry : newestFirst) {
        if (matches(entry.url, entry.title, folded)) {
            rows.push_back({.id = entry.id, .url = entry.url, .title = entry.title});
        }
    }
    return rows;
}

// With no rows, a search of "abc" hides just the list; an empty search hides the field too.
PageListVisibility HistorySections::visibility(bool hasRows, std::string_view search) {
    return {.listHidden = !hasRows, .searchHidden = !hasRows && search.empty()};
}

const std::string& HistorySections::emptyText(int segment) {
    return segment == 0 ? Localized::noHistory() : Localized::noBookmarks();
}

} // namespace vorn
