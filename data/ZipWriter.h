#pragma once

#include <QByteArray>
#include <QList>

// The project's zip writer, outside the product (which only reads zips): it
// packs the office documents of the sample workspace and the zips of the
// tests and fuzz seeds, through libzip. Entries keep their order, carry one
// fixed time (the same bytes on every run) and are deflated unless stored.
struct ZipEntry {
    QByteArray name;
    QByteArray data;
    bool stored = false;
};

// The zip's bytes; empty when libzip refused.
QByteArray zipBytes(const QList<ZipEntry>& entries);
