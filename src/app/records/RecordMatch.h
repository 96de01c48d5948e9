#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Matching typed words against record folder names. A query is split into
// terms at blanks and punctuation and where letters meet digits ("estim18"
// is "estim" and "18"); every term must occur in a name. Case and accents
// do not count: both sides are compared decomposed (NFD) with the marks
// dropped and case-folded, so "marlo" finds "Márlo". Names are prepared
// once, when the index learns them; a query then costs a few substring
// searches per name. Pure functions, any thread.
namespace app {

struct RecordName {
    QString name;        // as the folder is called
    QString folded;      // platform::foldForMatch(name)
    QByteArray sortKey;  // natural order of `folded`, for ties
};
RecordName prepareRecordName(const QString& name);

// How well one term fits a name, best first: the start of a number in the
// name ("18" in "Estimate 1843"; the whole number ranks above a longer
// one), a whole word, the start of a word, any other part. 0: no match.
enum MatchWeight : int {
    kPartOfWord = 1,
    kWordStart = 10,
    kWholeWord = 100,
    kNumberStart = 1000,
    kWholeNumber = 1100,
};
int termWeight(QStringView foldedName, QStringView foldedTerm);

QStringList queryTerms(QStringView query);

// Indexes into `names` of the best `limit` matches of `query`, best first;
// ties in the natural order of the names. An empty query matches nothing.
std::vector<int> matchRecords(const std::vector<RecordName>& names, QStringView query, int limit);

}  // namespace app
