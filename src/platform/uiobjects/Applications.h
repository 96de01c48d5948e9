#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The applications installed for a type of document: the freedesktop
// desktop entries and the user's and system's mimeapps.list, read through
// GIO (docs/platform.md, "Properties and Open With"). Applications are named
// by their desktop-file id ("org.example.Editor.desktop"). User-interface
// thread: GIO's cache of desktop entries is filled and watched there.
namespace platform {

struct Application {
    QString id;
    QString name;       // as the entry names it, in the user's language
    QString iconName;   // a theme icon name, or empty
    bool isDefault = false;
};

// The applications that say they open `mimeType` (or a type it is a kind
// of), the default first; empty when none is installed.
std::vector<Application> applicationsForType(const QString& mimeType);
// Every application a user would see in a launcher, by name.
std::vector<Application> allApplications();
// The default of `mimeType`; an empty id when there is none.
Application defaultApplicationFor(const QString& mimeType);
// Makes `appId` the default of `mimeType` ("Always use"): written to the
// user's mimeapps.list. 0, or an errno with a message in `message`.
int setDefaultApplication(const QString& appId, const QString& mimeType, QString* message = nullptr);

// The Print action of the application's desktop entry: a desktop action
// whose id or name is "Print"; empty when the entry has none.
QString printActionOf(const QString& appId);

// Starts `appId` on the object at the raw path (as a path, or as a file
// URI for an application that takes URIs). 0, or an errno with the reason
// in `message`.
int launchApplication(const QString& appId, const QByteArray& rawPath, QString* message = nullptr);
// Runs the application's desktop action `action` on the object at the raw
// path, its field codes filled in as the entry's Exec line would be.
int launchApplicationAction(const QString& appId, const QString& action, const QByteArray& rawPath,
                            QString* message = nullptr);

}  // namespace platform
