/*
 * Builds a zip archive in memory with libzip and returns its bytes. A growable buffer source backs
 * the archive. Each entry's bytes are added as a non-owning buffer source, with its compression
 * method and a fixed modification time. zip_close then writes everything into the memory source,
 * which is reopened and read out. A failure at any step discards the archive and yields an empty
 * array.
 */
#include "ZipWriter.h"

#include <zip.h>

QByteArray zipBytes(const QList<ZipEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory)
        return {};
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(memory);
        return {};
    }
    // The archive gives the memory back on close; we read it after that.
    zip_source_keep(memory);
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        // The bytes stay with `entries` until zip_close has read them.
        zip_source_t* data = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index = data ? zip_file_add(archive, entry.name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A source that zip_file_add did not accept still belongs to the caller, so it is
            // freed here; zip_source_free ignores a null pointer.
            zip_source_free(data);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        zip_file_set_mtime(archive, zip_uint64_t(index), 1767225600, 0);  // 2026-01-01
    }
    if (!ok || zip_close(archive) != 0) {
        // zip_discard releases the archive and its hold on memory; the following free drops the
        // extra reference taken by zip_source_keep.
        zip_discard(archive);
        zip_source_free(memory);
        return {};
    }
    QByteArray bytes;
    // The whole size is found by seeking to the end and back, and a short read clears the result
    // rather than returning part of it.
    if (zip_source_open(memory) == 0) {
        zip_source_seek(memory, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(memory);
        zip_source_seek(memory, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(memory, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
        zip_source_close(memory);
    }
    zip_source_free(memory);
    return bytes;
}
