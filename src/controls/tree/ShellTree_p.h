#pragma once

// Small helpers the shell tree's files share. User-interface thread only.

#include "framework/TreeView.h"

#include <QString>

namespace controls::tree {

// The path without trailing '/' (the root "/" stays).
QString withoutSlash(QString path);
// The last name of a path.
QString lastName(const QString& path);
// The folder that holds a path ("/" for a top-level name).
QString parentOf(const QString& path);

// The hourglass for the life of the object.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Sets a flag for the life of the object and restores what it was.
class Flag {
public:
    explicit Flag(bool& flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~Flag() { m_flag = m_was; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// Closes a tree's update bracket (opened by the caller) however the scope ends.
class UpdateBracket {
public:
    explicit UpdateBracket(framework::TreeView& view) : m_view(&view) {}
    ~UpdateBracket() { close(); }
    void close()
    {
        if (m_view)
            m_view->endUpdate();
        m_view = nullptr;
    }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

private:
    framework::TreeView* m_view;
};

}  // namespace controls::tree
