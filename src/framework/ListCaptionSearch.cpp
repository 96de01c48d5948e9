#include "framework/ListCaptionSearch.h"

#include "framework/ListSortKey.h"

#include <algorithm>
#include <vector>

namespace framework {

namespace {

struct Range {
    int begin;
    int end;
};

int partitionPoint(int lo, int hi, const std::function<bool(int)>& below)
{
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (below(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The positions in [lo, hi) whose keys start with `prefix`: contiguous,
// because every key that starts with it sorts right after the prefix itself.
Range prefixRange(const CaptionOrder& order, const QByteArray& prefix, int lo, int hi)
{
    const int begin = partitionPoint(lo, hi, [&](int p) { return compareSortKeys(order.keyAt(p), prefix) < 0; });
    const int end = partitionPoint(begin, hi, [&](int p) { return sortKeyStartsWith(order.keyAt(p), prefix); });
    return {begin, end};
}

// The ranges of positions that may match, in caption order. A prefix that
// ends in digits can match longer numbers too ("1" begins "10" and "123"),
// and those sort by their length first, so each length is its own range.
std::vector<Range> candidateRanges(const CaptionOrder& order, const QString& prefix)
{
    qsizetype digitsFrom = prefix.size();
    while (digitsFrom > 0 && prefix[digitsFrom - 1] >= u'0' && prefix[digitsFrom - 1] <= u'9')
        --digitsFrom;
    const QByteArray head = naturalSortKey(QStringView(prefix).left(digitsFrom));
    const QString digits = prefix.mid(digitsFrom);
    if (digits.isEmpty())
        return {prefixRange(order, head, 0, order.count)};

    const QByteArray block = head + kSortKeyDigits;
    const Range numbers = prefixRange(order, block, 0, order.count);
    if (numbers.begin == numbers.end)
        return {};
    // Leading zeros are not part of a number's key; such prefixes are checked
    // against every number at this place.
    if (digits.startsWith(u'0'))
        return {numbers};
    std::vector<Range> ranges;
    const int longest = quint8(order.keyAt(numbers.end - 1).at(block.size()));
    for (int length = int(digits.size()); length <= longest; ++length) {
        const QByteArray key = block + char(quint8(length)) + digits.toLatin1();
        const Range r = prefixRange(order, key, numbers.begin, numbers.end);
        if (r.begin < r.end)
            ranges.push_back(r);
    }
    return ranges;
}

// The position of a row among the candidates (Arbitrary mapping).
int positionOf(const CaptionOrder& order, const std::vector<Range>& ranges, int row)
{
    for (const Range& r : ranges) {
        for (int p = r.begin; p < r.end; ++p) {
            if (order.rowAt(p) == row)
                return p;
        }
    }
    return -1;
}

}  // namespace

int findCaptionPrefix(const CaptionOrder& order, const QString& prefix, int afterRow)
{
    if (order.count <= 0)
        return -1;
    const std::vector<Range> ranges = candidateRanges(order, prefix);
    // Keys ignore leading zeros, so a candidate is confirmed on its caption.
    const auto matches = [&](int p) { return order.captionAt(p).startsWith(prefix, Qt::CaseInsensitive); };
    const int last = order.count - 1;

    switch (order.mapping) {
    case CaptionOrder::Mapping::Identity:
        for (const int from : {afterRow + 1, 0}) {
            for (const Range& r : ranges) {
                for (int p = std::max(r.begin, from); p < r.end; ++p) {
                    if (matches(p))
                        return p;
                }
            }
        }
        return -1;
    case CaptionOrder::Mapping::Reversed:
        // Rows run against positions: the first row after afterRow is the
        // highest position below last - afterRow.
        for (const int below : {last - afterRow, order.count}) {
            for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) {
                for (int p = std::min(r->end, below) - 1; p >= r->begin; --p) {
                    if (matches(p))
                        return last - p;
                }
            }
        }
        return -1;
    case CaptionOrder::Mapping::Arbitrary:
        break;
    }
    // Sorted by something else: the smallest rows among the candidates,
    // confirmed afterwards; only when a confirmation fails (leading zeros)
    // is every candidate confirmed on the way.
    for (const bool confirmEach : {false, true}) {
        int after = -1, first = -1;
        for (const Range& r : ranges) {
            for (int p = r.begin; p < r.end; ++p) {
                const int row = order.rowAt(p);
                const bool better = (row > afterRow && (after < 0 || row < after)) || first < 0 || row < first;
                if (!better || (confirmEach && !matches(p)))
                    continue;
                if (row > afterRow && (after < 0 || row < after))
                    after = row;
                if (first < 0 || row < first)
                    first = row;
            }
        }
        const int found = after >= 0 ? after : first;
        if (confirmEach || found < 0 || order.captionAt(positionOf(order, ranges, found)).startsWith(prefix, Qt::CaseInsensitive))
            return found;
    }
    return -1;
}

}  // namespace framework
