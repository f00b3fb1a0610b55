/*
 * Turns a run's details into labelled lines and into a tidied copy. filled() drops only fields
 * that are exactly empty, so a field of blanks alone still shows unless it was tidied first.
 */
#include "RunDetails.h"

std::vector<std::pair<QString, QString>> RunDetails::filled() const
{
    std::vector<std::pair<QString, QString>> lines;
    for (const auto &[label, text] : {std::pair{QStringLiteral("operator"), operatorName},
                                      std::pair{QStringLiteral("obiekt"), object},
                                      std::pair{QStringLiteral("komentarz"), comment}})
        if (!text.isEmpty())
            lines.emplace_back(label, text);
    return lines;
}

RunDetails RunDetails::tidied() const
{
    // Cut after simplifying, so blanks never use up MaxLength.
    const auto tidy = [](QString text) { return text.remove(QChar(0)).simplified().left(MaxLength); };
    return {tidy(operatorName), tidy(object), tidy(comment)};
}
