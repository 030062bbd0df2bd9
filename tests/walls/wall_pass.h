#pragma once

// The wall pass runs from a timer after an edit: the tests wait for it before they look.

#include "walls/wall_combine.h"
#include "walls/wall_tools.h"

#include <QElapsedTimer>
#include <QTest>

namespace walls::test {

// Waits until the pass the tools armed has run, 5 s at most.
inline void WaitForWallPass(WallTools& tools)
{
    QElapsedTimer clock;
    clock.start();
    while ((tools.Combiner().IsArmed() || tools.Combiner().IsRunning()) && clock.elapsed() < 5000)
        QTest::qWait(5);
}

} // namespace walls::test
