#pragma once

#include <QString>

#include <utility>
#include <vector>

/// Who measured what: entered by the operator once per run, all optional, and carried into the
/// run's files, its kept copy and what is published of it.
struct RunDetails {
    QString operatorName;
    QString object; ///< a serial number or a name
    QString comment;

    /// Longest text a field keeps; what is typed beyond it is refused by the entry field.
    static constexpr int MaxLength = 200;

    /// The fields as one line each, control characters and surrounding blanks gone, cut to MaxLength.
    RunDetails tidied() const;

    bool empty() const { return operatorName.isEmpty() && object.isEmpty() && comment.isEmpty(); }
    bool operator==(const RunDetails &) const = default;

    /// The fields that are filled, as label and text, for head lines and information sheets.
    std::vector<std::pair<QString, QString>> filled() const;
};
