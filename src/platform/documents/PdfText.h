#pragma once

#include "platform/documents/DocumentText.h"

// The words of a PDF, page by page, through poppler-qt6. Any thread; one
// document per call.
namespace platform {

// Pages past this are not read: a PDF of that size is an archive, not a
// document someone looks for by its words.
constexpr int kMaxPdfTextPages = 5000;

// Poppler reports every oddity of a damaged file on stderr; a folder of
// broken PDFs would flood the terminal. Once per process; the thumbnails
// call it too.
void silencePopplerErrors();

// Reads the PDF open on `fd` (the caller keeps its descriptor; poppler reads
// through a duplicate) and hands the text of each page to `sink`, in order,
// until the sink says stop, the last page, or `cancel`, which is checked
// between pages. Damaged when poppler cannot open it or it has no page,
// Locked when it needs a password.
ContentError readPdfText(int fd, const TextSink& sink, const std::atomic_bool* cancel);

}  // namespace platform
