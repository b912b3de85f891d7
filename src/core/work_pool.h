#pragma once

class QThreadPool;

namespace pelvaro {

// The pool all of the app's background work runs on (decodes, blurs, art
// made ahead, file work). Never Qt's global pool: Qt's raster engine splits
// large fills and image conversions across the global pool and waits for the
// pieces, so a job there that waits for the painting thread deadlocks the
// paint, and a long one stalls it. A job here may wait for another thread,
// since the pieces it waits on in turn never queue behind it.
QThreadPool& workPool();

// Background work promised but not on the pool yet, or done there and not yet
// handed back (a picture waiting for a dragged size to settle before it is
// decoded): whoever waits for the app to be idle waits for this too.
void addPendingWork(int delta);
int pendingWork();

}  // namespace pelvaro
