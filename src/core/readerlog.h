#pragma once

#include <QDebug>

// Where the file readers (images, and the opening of any file read) write
// what they find wrong with a file: the debug stream, unless their thread has
// muted them. A loader mutes them while it
// reads headers ahead of the pixels (each fault shows again when the file is
// read) and once it has named enough faulty files of one request, so that a
// request of thousands of bad files writes a bounded number of lines; it
// counts the rest instead.
QDebug readerDebug();

// Mutes the readers on this thread while it lives (when `mute` is true).
class MutedReaders
{
public:
    explicit MutedReaders(bool mute = true);
    ~MutedReaders();
    MutedReaders(const MutedReaders &) = delete;
    MutedReaders &operator=(const MutedReaders &) = delete;

private:
    bool was_;
};
