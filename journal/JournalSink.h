#pragma once

#include "Outcome.h"

#include <QString>

#include <cstddef>
#include <memory>

/// Where the journal's bytes go. The writer's thread is the only caller, except of discard.
class JournalSink {
public:
    virtual ~JournalSink() = default;
    virtual Outcome write(const unsigned char *data, std::size_t size) = 0;
    /// Makes what was written survive a power cut.
    virtual Outcome sync() = 0;
    /// The run ended cleanly: the journal is no longer needed. Called on any thread, also while
    /// the writer's thread still writes: the journal's name goes at once, what is written after
    /// it is lost with the file.
    virtual void discard() = 0;
};

enum class JournalOpen {
    New,      ///< a new journal: whatever the file held is replaced
    Continue, ///< a recovered journal: records go after what it holds
};

/// A journal file opened, or why it could not be.
using OpenedSink = OutcomeOf<std::unique_ptr<JournalSink>>;

/// Opens the journal file at path.
OpenedSink openJournalFile(const QString &path, JournalOpen mode);
