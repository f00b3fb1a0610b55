#pragma once

#include <QtGlobal>

#include <functional>

/// Hears how far a long piece of work is, `done` of `total` in the work's own units (bytes,
/// rows, lines); returns false to abandon it. Called on the work's thread, as often as the work
/// likes, so it must be cheap.
using Progress = std::function<bool(qint64 done, qint64 total)>;
