#pragma once

// A document launcher that records what it was asked to open instead of
// starting a program. Header-only: for test folders that link the platform.
#include "platform/uiobjects/DocumentLauncher.h"

#include <QByteArray>
#include <QList>

namespace testenv {

class RecordingLauncher : public platform::DocumentLauncher {
public:
    QList<QByteArray> opened;
    int open(const QByteArray& rawPath) override
    {
        opened.append(rawPath);
        return 0;
    }
};

}  // namespace testenv
