#pragma once

// TVtShellLocator: the dialog controls' name of a folder, either an
// absolute identifier list (owned) or a special-folder number. Every
// control reacts to its locators through OnChange, raised when the named
// folder changes. It streams itself as the binary property "Pidl".
//
// User-interface thread. Failures: reading a stream that is not a
// well-formed locator raises framework::Exception with the reason and
// leaves the locator as it was; assigning a non-locator raises
// framework::EInvalidOperation.

#include "dialog/common/VtShellUtils.h"

#include <QByteArray>

#include <functional>

namespace dialog {

class TVtShellLocator {
public:
    enum Mode : quint8 { lmIdList = 0, lmSpecialFolder = 1 };

    TVtShellLocator() = default;
    ~TVtShellLocator();
    TVtShellLocator(const TVtShellLocator&) = delete;
    TVtShellLocator& operator=(const TVtShellLocator&) = delete;

    Mode LocatorMode() const { return m_mode; }
    // List mode: the list (none possible). Special-folder mode: the
    // folder's list, looked up on first read and kept until a change.
    PCItemIDList IdList();
    // Switches to list mode with a copy of `list` (none for the empty list).
    void SetIdList(PCItemIDList list);
    void Clear() { SetIdList(nullptr); }
    // kNoSpecialFolder after a list was set.
    int SpecialFolder() const { return m_specialFolder; }
    void SetSpecialFolder(int number);
    // File-system path; empty when none or outside the file system.
    QString Path();
    // An unparsable path clears the locator.
    void SetPath(const QString& path);

    bool Equals(const TVtShellLocator& other) const;
    // None clears; another locator is copied unless equal.
    void Assign(const TVtShellLocator* source);
    // Whether the "Pidl" property is written.
    bool HasValue() const { return m_mode == lmSpecialFolder || m_list; }

    // The "Pidl" property: 1 byte mode; special folder: 1 byte number; list:
    // a signed 32-bit little-endian byte count (terminator included) and
    // the list's bytes. A count of 0 reads as the desktop's number.
    QByteArray WritePidl() const;
    void ReadPidl(const QByteArray& data);

    std::function<void()> OnChange;

private:
    void changed();
    void dropList();

    PItemIDList m_list = nullptr;
    int m_specialFolder = kNoSpecialFolder;
    Mode m_mode = lmIdList;
    bool m_cached = false;
};

}  // namespace dialog
