#include "SavedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

SaveResult saveFile(const QString &path, const std::function<bool(QIODevice &out, QString &reason)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    QString reason;
    if (!write(file, reason)) {
        file.cancelWriting();
        return {false, reason.isEmpty() ? file.errorString() : reason};
    }
    // A write error inside the callback is remembered by QSaveFile and makes commit fail.
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

SaveResult saveFileByName(const QString &path,
                          const std::function<bool(const QString &partial, QString &reason)> &write)
{
    const QFileInfo target(path);
    QTemporaryFile partial(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!partial.open())
        return {false, partial.errorString()};
    partial.close();
    QString reason;
    if (!write(partial.fileName(), reason))
        return {false, reason};
    // As a new file gets them: the temporary one is private to its owner.
    partial.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return {false, QString::fromLocal8Bit(std::strerror(errno))};
    partial.setAutoRemove(false);
    return {true, {}};
}
