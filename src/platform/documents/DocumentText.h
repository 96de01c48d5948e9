#pragma once

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>

// What the readers of document words share: why a file gave none, and the
// sink that takes the text part by part. Any thread.
namespace platform {

enum class ContentError {
    None,
    NotFound,        // no such file, or a dangling link
    NotRegularFile,  // a folder, FIFO, socket or device: never opened for reading
    CannotOpen,      // no permission, or another failure of open() or read()
    NoReader,        // a type whose words we do not read
    NotText,         // binary bytes where text was expected
    Damaged,         // a package, PDF or XML part its reader gave up on
    Locked,          // a document that needs a password
    TooLarge,        // past a reader's limit (a zip bomb, a huge part)
    Cancelled,       // the caller's cancel flag was set
};

// A short sentence for the user ("The PDF needs a password.").
QString contentErrorText(ContentError error);

// Takes one part of a document's text (a page, a slide, a part of a
// package, a chunk of a long file) with its page (1-based; 0 when the
// document has no pages). Returns false to stop the reader: every word has
// been found, or the search was cancelled.
using TextSink = std::function<bool(QStringView text, int page)>;

inline bool isCancelled(const std::atomic_bool* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

}  // namespace platform
