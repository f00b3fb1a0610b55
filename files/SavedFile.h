#pragma once

#include "Outcome.h"

#include <QString>

#include <functional>

class QIODevice;

/// Writes `path` through QSaveFile: `write` streams the content into the device and
/// returns false to abandon the file (optionally filling `reason`). The file under
/// `path` is replaced only when everything was written; otherwise the old file, or
/// no file, stays there and nothing partial is left.
Outcome saveFile(const QString &path, const std::function<bool(QIODevice &out, QString &reason)> &write);

/// saveFile for writers that open the file themselves (a library given a file name): `write`
/// fills the file named `partial`, beside `path`, which takes the place of `path` only once
/// `write` succeeded. Nothing partial is left either way.
Outcome saveFileByName(const QString &path, const std::function<bool(const QString &partial, QString &reason)> &write);
