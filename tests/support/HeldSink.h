#pragma once

#include "Gate.h"
#include "JournalSink.h"

#include <memory>

/// A journal sink whose writes, from the `from`-th one on (counting from 0), wait at a gate:
/// a long copy into the journal, under way for as long as the test likes.
class HeldSink final : public JournalSink {
public:
    HeldSink(std::unique_ptr<JournalSink> inner, Gate &gate, int from = 0)
        : m_inner(std::move(inner)), m_gate(gate), m_from(from)
    {
    }
    Outcome write(const unsigned char *data, std::size_t size) override
    {
        if (m_writes++ >= m_from)
            m_gate.pass();
        return m_inner->write(data, size);
    }
    Outcome sync() override { return m_inner->sync(); }
    void discard() override { m_inner->discard(); }

private:
    std::unique_ptr<JournalSink> m_inner;
    Gate &m_gate;
    const int m_from;
    int m_writes = 0;
};
