#include "JournalSummary.h"

void JournalSummary::add(const JournalRecord &record)
{
    switch (record.type) {
    case JournalRecord::Type::ChartPoint:
        ++chartPoints;
        lastTime = record.point.measTime;
        break;
    case JournalRecord::Type::ChartClear:
        chartPoints = 0;
        break;
    case JournalRecord::Type::RegisterRow:
        ++registerRows;
        lastTime = record.row.measTime;
        break;
    case JournalRecord::Type::RegisterClear:
        registerRows = 0;
        break;
    case JournalRecord::Type::ChartGap:
        // A run taken back goes on after the absence, not from the last sample before it.
        lastTime = record.gap.at;
        break;
    case JournalRecord::Type::ChartClock:
    case JournalRecord::Type::Text:
        break;
    }
}
