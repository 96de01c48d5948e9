#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// Whether a document contains words, for the search by content: the one
// entry over the readers of plain text, mail, PDF and office documents.
// Any thread, one file per call; never throws; reads only regular files
// (a FIFO or a device is refused from its stat, so nothing blocks on one).
namespace platform {

struct ContentHit {
    bool readable = false;  // the file's words could be read (found or not)
    bool found = false;     // every word occurs in it
    // About 80 characters around the first occurrence of the first word,
    // on one line, runs of blanks and line breaks as one space, "…" where
    // the line was cut. Empty unless found.
    QString context;
    // The page of that occurrence, 1-based: a PDF's page or a presentation's
    // slide; 0 for documents without pages. 0 unless found.
    int page = 0;
    QString error;  // why the file is not readable: one sentence for the user
};

// Whether findWords has a reader for the file, by its name alone (nothing
// is read): .txt, .md, .csv, .log, .eml, .pdf, .odt, .ods, .odp, .docx,
// .xlsx, .pptx in any case, and every other name whose extension the MIME
// database gives a text/* type or one derived from text/plain (sources,
// .html, .vcf, ...), RTF excepted. No content sniffing: it must be cheap
// for every name of a tree.
bool hasTextReader(const QString& path);

// Whether the file at `path` contains every word of `foldedWords` (each as
// platform::foldForMatch gives it; it is folded again, so an unfolded word
// works too, and blanks inside it match any run of blanks and line breaks).
// Case and accents do not count; a word is found inside longer words too
// ("crane" in "cranes"), anywhere in the document, not necessarily in one
// part. An empty list finds nothing and reads nothing (readable true,
// found false).
//
// What is read, at most:
//  - text (hasTextReader's text types): the first 8 MiB, decoded as
//    platform::decodeText does; a NUL byte among the first 8 KiB makes it
//    binary, not text. HTML has its tags dropped.
//  - .eml: the first 32 MiB, as platform::mailTextParts reads a message.
//  - .pdf: the text of each page through poppler, up to kMaxPdfTextPages;
//    reading stops at the page where the last missing word was found.
//  - OpenDocument and Office Open XML: their text parts through libzip
//    within the ZipLimits (a zip bomb is refused, "too large").
// Not readable (readable false, error set): missing, not a regular file,
// no permission, no reader for the name, binary, damaged, password, past
// a limit, and cancelled.
//
// `cancel` (may be null) is checked between pages, parts, 1 MiB reads and
// chunks of 256 Ki characters of text: a set flag ends the read within one
// of them, with readable false (unless every word was found by then).
ContentHit findWords(const QString& path, const QStringList& foldedWords, const std::atomic_bool* cancel = nullptr);

}  // namespace platform
