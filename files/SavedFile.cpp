/*
 * Writes a file so that the target is replaced only by content written in full. saveFile goes
 * through QSaveFile's commit, and saveFileByName through a dot-named temporary file beside the
 * target that is renamed over it once the writer succeeded.
 */
#include "SavedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

Outcome saveFile(const QString &path, const std::function<bool(QIODevice &out, QString &reason)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::failed(file.errorString());
    QString reason;
    if (!write(file, reason)) {
        file.cancelWriting();
        // The callback's reason wins; an empty one falls back to the device's error.
        return Outcome::failed(reason.isEmpty() ? file.errorString() : reason);
    }
    // A write error inside the callback is remembered by QSaveFile and makes commit fail.
    if (!file.commit())
        return Outcome::failed(file.errorString());
    return Outcome::done();
}

Outcome saveFileByName(const QString &path, const std::function<bool(const QString &partial, QString &reason)> &write)
{
    const QFileInfo target(path);
    // Beside the target, so the final rename stays within one directory and file system.
    QTemporaryFile partial(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!partial.open())
        return Outcome::failed(partial.errorString());
    // Closed for the writer to open by name; the object still deletes the file when destroyed,
    // until setAutoRemove(false) below.
    partial.close();
    QString reason;
    if (!write(partial.fileName(), reason))
        return Outcome::failed(reason);
    // As a new file gets them: the temporary one is private to its owner.
    partial.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return Outcome::failed(QString::fromLocal8Bit(std::strerror(errno)));
    partial.setAutoRemove(false);
    return Outcome::done();
}
