#pragma once

#include "Outcome.h"
#include "Progress.h"
#include "RegisterFileInfo.h"

class QIODevice;
class RegisterStore;

/// Each writer's `progress` hears of the rows written.

/// The bordered text table (".txt"): header lines, a title line, a dash line, one line per row.
Outcome writeRegisterTxt(QIODevice &out, const RegisterStore &store, const RegisterFileInfo &info,
                         const Progress &progress = {});

/// The workbook (".xlsx"), written by a library into `path`: a sheet "Rejestracja" of the rows
/// (numbers as numbers, the date and time as a spreadsheet date, the title row frozen; further
/// sheets past a sheet's rows) and a sheet "Informacje" of what the other files' head lines say.
Outcome writeRegisterXlsx(const QString &path, const RegisterStore &store, const RegisterFileInfo &info,
                          const Progress &progress = {});

/// The tab-separated spreadsheet file (".xls"): header lines, a title line, one line per row.
Outcome writeRegisterXls(QIODevice &out, const RegisterStore &store, const RegisterFileInfo &info,
                         const Progress &progress = {});
