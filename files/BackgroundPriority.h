#pragma once

/// Lowers the calling thread's scheduling weight ten nice steps (to at most 19), so that long
/// file work on it gives way to sampling and drawing whenever the cores are busy, and takes
/// whatever they leave. A thread cannot take its weight back: call it on a thread of its own.
void giveWayToForeground();

/// Lets the calling thread run only on a core that nothing else wants (SCHED_IDLE): for work that
/// merely runs ahead of another thread, which can do it itself. Call it on a thread of its own.
void runOnlyWhenIdle();
