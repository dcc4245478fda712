/*
 * Moves one display image between image records. show() takes the image and buffer from the record
 * shown before and keeps in due_ the colours that record was drawn with. It then draws the new
 * record with its due colours, or else with those of the moment. recolour() redraws the shown
 * record at once and only marks any other record.
 */
#include "displayimages.h"

#include "image/tiffdata.h"

void DisplayImages::show(TiffData *image, const ColorWindow &current)
{
    if (image == shown_) {
        if (image && !image->displayImage) {
            image->makeDisplayImage(current);
            shownColours_ = current;
        }
        return;
    }
    if (shown_) {
        if (shown_->displayImage)
            due_.insert(shown_, shownColours_);
        shown_->displayImage.reset();
        shown_->displayBuffer.reset();
    }
    shown_ = image;
    if (!image)
        return;
    const auto due = due_.constFind(image);
    if (due != due_.constEnd()) {
        shownColours_ = *due;
        due_.erase(due);
        image->makeDisplayImage(shownColours_);
        return;
    }
    // A record that has a display image already is taken to be drawn with
    // the colours of the moment.
    shownColours_ = current;
    if (!image->displayImage)
        image->makeDisplayImage(current);
}

void DisplayImages::recolour(TiffData *image, const ColorWindow &window)
{
    if (!image)
        return;
    if (image == shown_) {
        image->makeDisplayImage(window);
        shownColours_ = window;
        return;
    }
    due_.insert(image, window);
    image->displayImage.reset();
    image->displayBuffer.reset();
}

const ColorWindow *DisplayImages::dueColours(const TiffData *image) const
{
    const auto due = due_.constFind(image);
    return due == due_.constEnd() ? nullptr : &*due;
}

void DisplayImages::forget(const TiffData *image)
{
    due_.remove(image);
    if (image == shown_)
        shown_ = nullptr;
}
