#pragma once

// A document launcher that records what it was asked to open instead of
// starting a program. Header-only: for test folders that link the platform.
#include "platform/uiobjects/DocumentLauncher.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testenv {

class RecordingLauncher : public platform::DocumentLauncher {
public:
    QList<QByteArray> opened;
    int open(const QByteArray& rawPath) override
    {
        opened.append(rawPath);
        return 0;
    }
    // "appId path" and "appId action path" of every application started.
    QStringList startedWith;
    int openWith(const QString& appId, const QByteArray& rawPath, QString*) override
    {
        startedWith.append(appId + QLatin1Char(' ') + QString::fromUtf8(rawPath));
        return 0;
    }
    int runAction(const QString& appId, const QString& action, const QByteArray& rawPath, QString*) override
    {
        startedWith.append(appId + QLatin1Char(' ') + action + QLatin1Char(' ') + QString::fromUtf8(rawPath));
        return 0;
    }
};

}  // namespace testenv
