/*
 * Gives a test its own temporary folder as the process's current directory while the object lives
 * and returns to the previous one when it is destroyed; write and read resolve names inside that
 * folder.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

/// A fresh working folder for the duration of a test, optionally with a config.ini.
class ScopedWorkDir {
public:
    ScopedWorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScopedWorkDir() { QDir::setCurrent(previous_); }

    QString path() const { return dir_.path(); }

    void write(const QString &name, const QByteArray &contents) const
    {
        QFile file(dir_.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(dir_.filePath(name));
        // A file that cannot be opened reads as an empty array, just as write silently skips a
        // file it cannot open.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};
