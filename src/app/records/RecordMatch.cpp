/*
 * Scores record names against a typed query. prepareRecordName folds a name once and derives its
 * natural sort key; queryTerms folds the query and splits it into runs of letters and runs of
 * digits. termWeight scores one term by its best occurrence in a folded name, and matchRecords
 * keeps a name only when every term scores, sums the scores and returns the best indexes. isDigit
 * counts only ASCII digits while isWordChar takes any Unicode letter or number, so other digits
 * split like letters.
 */
#include "app/records/RecordMatch.h"

#include "framework/ListSortKey.h"
#include "platform/text/TextServices.h"

#include <algorithm>

namespace app {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber(); }

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Words end at blanks and punctuation and where letters meet digits, as
// query terms do.
bool wordBoundary(QStringView text, qsizetype at)
{
    if (at == 0 || at == text.size())
        return true;
    const QChar before = text[at - 1], after = text[at];
    // In "a1843" there is a boundary at 1, between 'a' and '1', so the number there counts as
    // starting a word.
    return !isWordChar(before) || !isWordChar(after) || isDigit(before) != isDigit(after);
}

}  // namespace

RecordName prepareRecordName(const QString& name)
{
    // Ties in the natural order of the folded names, so that accents and
    // their spelling (composed or not) do not part names that read alike.
    QString folded = platform::foldForMatch(name);
    QByteArray key = framework::naturalSortKey(folded);
    return {name, std::move(folded), std::move(key)};
}

QStringList queryTerms(QStringView query)
{
    QStringList terms;
    const QString folded = platform::foldForMatch(query);
    QString term;
    auto flush = [&] {
        if (!term.isEmpty())
            terms << std::exchange(term, QString());
    };
    for (QChar c : folded) {
        if (!isWordChar(c)) {
            flush();
            continue;
        }
        // A switch between letters and digits starts a new term: "estim18" gives "estim" and "18".
        if (!term.isEmpty() && isDigit(term.back()) != isDigit(c))
            flush();
        term += c;
    }
    flush();
    return terms;
}

int termWeight(QStringView name, QStringView term)
{
    if (term.isEmpty())
        return 0;
    const bool number = std::all_of(term.begin(), term.end(), isDigit);
    int best = 0;
    // Every occurrence is tried and the best kept: "18" in "b1843 a18" first scores kNumberStart
    // at 1, since '4' follows, then kWholeNumber at 7, where the text ends.
    for (qsizetype at = name.indexOf(term); at >= 0; at = name.indexOf(term, at + 1)) {
        const qsizetype end = at + term.size();
        int weight = kPartOfWord;
        if (wordBoundary(name, at)) {
            // "A1843": the number starts right after the letter.
            if (number)
                weight = wordBoundary(name, end) ? kWholeNumber : kNumberStart;
            else
                weight = wordBoundary(name, end) ? kWholeWord : kWordStart;
        }
        best = std::max(best, weight);
        // The loop stops once nothing better can come: kWholeNumber is the top for a number,
        // kWholeWord the top for a word.
        if (best >= kWholeNumber || (!number && best >= kWholeWord))
            break;
    }
    return best;
}

std::vector<int> matchRecords(const std::vector<RecordName>& names, QStringView query, int limit)
{
    const QStringList terms = queryTerms(query);
    // A query of only blanks and punctuation gives no terms and so matches nothing, as does a
    // limit of zero or less.
    if (terms.isEmpty() || limit <= 0)
        return {};
    struct Hit {
        int index;
        int weight;
    };
    std::vector<Hit> hits;
    for (int i = 0; i < int(names.size()); ++i) {
        int weight = 0;
        for (const QString& term : terms) {
            const int w = termWeight(names[size_t(i)].folded, term);
            // One term that does not occur drops the whole name.
            if (!w) {
                weight = 0;
                break;
            }
            // The weights add up: "estim 18" on "Estimate 1843" gives kWordStart 10 plus
            // kNumberStart 1000, so 1010.
            weight += w;
        }
        if (weight)
            hits.push_back({i, weight});
    }
    auto better = [&](const Hit& a, const Hit& b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        const RecordName& x = names[size_t(a.index)];
        const RecordName& y = names[size_t(b.index)];
        // Equal weights fall back to the sort key and then to the raw name, so the order is the
        // same on every call.
        if (const int c = framework::compareSortKeys(x.sortKey, y.sortKey))
            return c < 0;
        return x.name < y.name;
    };
    const size_t shown = std::min(hits.size(), size_t(limit));
    // Only the first `shown` hits are put in order; the rest stay unsorted.
    std::partial_sort(hits.begin(), hits.begin() + qsizetype(shown), hits.end(), better);
    std::vector<int> result;
    result.reserve(shown);
    for (size_t i = 0; i < shown; ++i)
        result.push_back(hits[i].index);
    return result;
}

}  // namespace app
