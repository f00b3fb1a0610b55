#pragma once

#include "Outcome.h"
#include "Progress.h"
#include "RegisterFileInfo.h"

#include <QString>

#include <optional>

class RegisterStore;

enum class RegisterFileKind { Txt, Xls, Xlsx };

/// The file a confirmed name is saved to and its kind, or why it is not saved; the path is
/// known either way.
struct RegisterSaveTarget : Outcome {
    QString path;
    RegisterFileKind kind = RegisterFileKind::Txt;
};

/// The file kind follows the name's extension, ".txt" or ".xls" in any case; a name without an
/// extension takes the one of the chosen dialog filter (such as "Excel (*.xls)").
RegisterSaveTarget registerSaveTarget(const QString &name, const QString &selectedFilter);

/// Saves the table under the confirmed name. The file is replaced only once it is complete:
/// a failure or a cancel through `progress` leaves the previous file as it was.
Outcome saveRegister(const QString &name, const QString &selectedFilter, const RegisterStore &store,
                     const RegisterFileInfo &info, const Progress &progress = {});
