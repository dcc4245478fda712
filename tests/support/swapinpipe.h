#pragma once

#include "support/fifowatch.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

// Puts a named pipe (under a FifoWatch) in the place of a file at the last
// moment: when the program is about to open the file for the nth time, from
// any thread, after whatever look at it came before. So a test can show that
// a reader checks what it opened rather than what it saw. One at a time.
class SwapInPipe
{
public:
    explicit SwapInPipe(const QString &path, int nth = 1);
    ~SwapInPipe();
    SwapInPipe(const SwapInPipe &) = delete;
    SwapInPipe &operator=(const SwapInPipe &) = delete;

    // True once the pipe took the file's place.
    bool swapped() const;
    // Stops the pipe's watch; true when a reader waited on the pipe.
    bool stopAndCheckBlocked() const;

private:
    static void beforeOpen(const QString &name);

    QString path_; // absolute
    int nth_;
    std::atomic<int> opens_ = 0;
    mutable QMutex mutex_;
    std::unique_ptr<FifoWatch> pipe_;
};
