#pragma once

#include "RegisterRow.h"

#include <cstddef>
#include <memory>

/// Rows put away out of memory, read back when asked for. The handle's owners share it; once
/// the last one lets it go, the archive may give its room back.
class ArchivedRows {
public:
    virtual ~ArchivedRows() = default;
    /// Writes the `count` rows that were put away into `out`; on any thread. False when they
    /// cannot be read back (the archive's file damaged or unreadable).
    virtual bool load(RegisterRow *out, std::size_t count) const = 0;
};

/// Where a register store puts its full chunks of rows, so that its memory does not grow with
/// the run.
class RowArchive {
public:
    virtual ~RowArchive() = default;
    /// Puts `count` rows away; on any thread. Null when they could not be (a full disk): the
    /// caller then keeps them.
    virtual std::shared_ptr<const ArchivedRows> put(const RegisterRow *rows, std::size_t count) = 0;
};
