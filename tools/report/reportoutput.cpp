/*
 * Stages all files of a report before any of them takes its final name: the first loop writes
 * temporary files through QSaveFile, the second commits them in the same order.
 */
#include "reportoutput.h"

#include "platform/error.h"

#include <QSaveFile>

#include <memory>
#include <vector>

QStringList writeReport(const ReportOptions& options, const report::ReportFiles& files) {
    std::vector<std::pair<QString, const QByteArray*>> contents;
    for (const report::ReportFiles::Image& image : files.images)
        contents.emplace_back(imagePath(options.out, image.name), &image.png);
    // The PDF last: it is renamed only when the charts beside it are in place.
    contents.emplace_back(options.out, &files.pdf);

    // Files still uncommitted when an error is thrown are discarded as this vector is destroyed;
    // their targets stay untouched.
    std::vector<std::unique_ptr<QSaveFile>> saving;
    for (const auto& [path, bytes] : contents) {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly) || file->write(*bytes) != bytes->size())
            throw platform::Error(QStringLiteral("cannot write %1: %2").arg(path, file->errorString()));
        saving.push_back(std::move(file));
    }
    QStringList written;
    for (const auto& file : saving) {
        // An error here leaves the files committed before it in place.
        if (!file->commit())
            throw platform::Error(
                QStringLiteral("cannot write %1: %2").arg(file->fileName(), file->errorString()));
        written << file->fileName();
    }
    return written;
}
