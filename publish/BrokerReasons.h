#pragma once

#include <QString>

/// Why the broker or the line to it failed, in the operator's words.
QString connackReason(int rc);   ///< the broker's answer to a connection
QString errnoReason(int error);  ///< the system's error on the line
QString libraryReason(int rc);   ///< the client library's error
