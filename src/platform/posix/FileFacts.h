#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sys/types.h>
#include <vector>

// The facts a Properties window shows of one object, read with statx so
// that the creation (birth) time comes along where the file system keeps
// one, and the two changes it offers: permissions and group. Any thread;
// the window calls them on a volume's worker, never on its own thread.
namespace platform {

struct FileFacts {
    int error = 0;              // 0, or the errno of the failed statx
    bool isFolder = false;
    bool isLink = false;
    qint64 size = 0;
    QDateTime created;          // invalid where the file system has no birth time
    QDateTime modified;
    QDateTime accessed;
    uid_t owner = 0;
    gid_t group = 0;
    QString ownerName;          // the account's name, or the number as text
    QString groupName;
    mode_t permissions = 0;     // the 07777 bits
    QString linkTarget;         // the text of a symbolic link
    bool folderWritable = false;  // its folder takes renames
};

// The facts of the object at `rawPath`, a link itself when it is one.
FileFacts readFileFacts(const QByteArray& rawPath);

// Whether this process may change the permissions and group of an object
// of that owner (its owner, or the super-user).
bool mayChangeModeOf(uid_t owner);

struct GroupChoice {
    gid_t id = 0;
    QString name;
};
// The groups this process may give its files: its own groups (all groups
// for the super-user are too many to offer: its own as well), by name.
std::vector<GroupChoice> groupsToChoose();

// chmod to `permissions` (07777 bits); 0, or an errno with a message that
// names the object in `message`.
int changePermissions(const QByteArray& rawPath, mode_t permissions, QString* message = nullptr);
// chgrp to `group`; 0, or an errno with a message.
int changeGroup(const QByteArray& rawPath, gid_t group, QString* message = nullptr);

}  // namespace platform
